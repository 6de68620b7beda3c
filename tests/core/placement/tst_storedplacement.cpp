// What the store says at the first show, and what a save writes, without a
// window: the values are held by a key in memory.

#include "core/placement/StoredPlacement.h"

#include <QHash>
#include <QTest>

using namespace core;

namespace {

// Stands in for the stored key and keeps a record of the writes, so that a test can check their
// order and where the flushes fell among them.
class MemoryKey final : public SettingsKey
{
public:
    QString path() const override { return QStringLiteral("Software\\kelvra\\LUMA-KIT\\Form1"); }
    // A name that is not held gives an invalid QVariant, as an absent setting does.
    QVariant value(const QString &name) override { return values.value(name); }
    void writeInteger(const QString &name, qint32 value) override { write(name, value); }
    void writeText(const QString &name, const QString &text) override { write(name, text); }
    // Notes how many writes came before this flush. A list of 1 and 8 means one flush after the
    // first write and one after the eighth.
    void flush() override { flushedAfter << written.size(); }

    QHash<QString, QVariant> values;
    QStringList written;
    QList<qsizetype> flushedAfter;

private:
    // Integers and texts both pass through here, so their order relative to each other is kept. A
    // name written twice is listed twice, while its value is replaced.
    void write(const QString &name, const QVariant &value)
    {
        written << name;
        values.insert(name, value);
    }
};

// The size gives the resolution in names such as NormPos(1280x1024), and 96 is the pixel density
// that a stored PixelsPerInch is compared with.
const DisplayMetrics DISPLAY{QSize(1280, 1024), 96, QPoint(0, 0)};
// The window as designed, before anything is restored.
const WindowPlacement CURRENT{show_command::NORMAL, 0, UNSET_POSITION, UNSET_POSITION, {476, 232, 1200, 598}};

using Values = QHash<QString, QVariant>;

} // namespace

Q_DECLARE_METATYPE(Values)

class TestStoredPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void writtenInOrder();
};

void TestStoredPlacement::read_data()
{
    QTest::addColumn<Values>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QRect>("normal"); // left, top, right, bottom as x, y, width, height of a QRect
    QTest::addColumn<int>("showCommand");

    const QVariant at120(QStringLiteral("120,80,844,446"));
    QTest::newRow("nothing stored") << Values{} << true << false << QRect() << 0;
    QTest::newRow("plain names") << Values{{"NormPos", at120}, {"ShowCmd", 1}} << true << true
                                 << QRect(120, 80, 844, 446) << 1;
    // The name with the display's own resolution wins over the plain one, so 10,20,734,386 is
    // taken although NormPos is stored as well.
    QTest::newRow("today's resolution first")
        << Values{{"NormPos", at120}, {"NormPos(1280x1024)", QStringLiteral("10,20,734,386")}} << true << true
        << QRect(10, 20, 734, 386) << 0;
    QTest::newRow("another resolution is not read")
        << Values{{"NormPos", at120}, {"NormPos(1920x1080)", QStringLiteral("10,20,734,386")}} << true << true
        << QRect(120, 80, 844, 446) << 0;
    // A density of 120 against the display's 96 drops the stored rectangle, but the show command 3
    // still comes through.
    QTest::newRow("other pixel density: state only")
        << Values{{"NormPos", at120}, {"PixelsPerInch", 120}, {"ShowCmd", 3}} << true << false << QRect() << 3;
    // Left and right are both 500, which would make a window without width. The rectangle is
    // passed over and the version still counts as accepted.
    QTest::newRow("right not past left") << Values{{"NormPos", QStringLiteral("500,80,500,446")}} << true << false
                                         << QRect() << 0;
    // Missing words take the window's own values: right and bottom become its
    // width and height, as the stored rule has always read them.
    QTest::newRow("broken words fall back to the window")
        << Values{{"NormPos", QStringLiteral("x,90")}} << true << true << QRect(476, 90, 724, 366) << 0;
    // A refused version holds back the rest: the stored show command 3 is reported as 0, and no
    // rectangle comes with it.
    QTest::newRow("version below 0: nothing")
        << Values{{"FormVersion", -1}, {"NormPos", at120}, {"ShowCmd", 3}} << false << false << QRect() << 0;
    // A version stored as text is read as its number, so -1 refuses here just as the integer does.
    QTest::newRow("version as a text") << Values{{"FormVersion", QStringLiteral("-1")}, {"NormPos", at120}} << false
                                       << false << QRect() << 0;
    // Positions are not converted in that way: the number 5 is not taken as a position, and the
    // window is left unplaced.
    QTest::newRow("position text held as a number") << Values{{"NormPos", 5}} << true << false << QRect() << 0;
}

void TestStoredPlacement::read()
{
    QFETCH(Values, stored);
    QFETCH(bool, placed);
    QFETCH(QRect, normal);
    MemoryKey key;
    key.values = stored;
    const RestoredPlacement restored = readStoredPlacement(key, DISPLAY, CURRENT);
    QTEST(restored.versionAccepted, "accepted");
    QCOMPARE(restored.placement.has_value(), placed);
    // The rectangle may be looked at only when there is one, since reading an empty optional is
    // undefined. Its right and bottom edges stand in the width and height of the QRect.
    if (placed) {
        const PlacementRect &rect = restored.placement->normalRect;
        QCOMPARE(QRect(rect.left, rect.top, rect.right, rect.bottom), normal);
    }
    QTEST(restored.showCommand, "showCommand");
    // Reading must leave the store as it was, even where a stored value was broken or refused.
    QVERIFY(key.written.isEmpty());
}

void TestStoredPlacement::writtenInOrder()
{
    MemoryKey key;
    // The version is written by a call of its own, before the placement. That is the first entry
    // of the list below and the reason for a flush after one write.
    writeStoredVersion(key);
    const WindowPlacement placement{show_command::MAXIMIZED,
                                    placement_flag::RESTORE_TO_MAXIMIZED,
                                    {-1, -1},
                                    {-4, -4},
                                    {120, 80, 844, 446}};
    writeStoredPlacement(key, DISPLAY, placement);
    // Each position is written twice, first under the name with the resolution and then under the
    // plain one that readers fall back to.
    QCOMPARE(key.written, (QStringList{"FormVersion", "ShowCmd", "Flags", "PixelsPerInch", "MinMaxPos(1280x1024)",
                                       "MinMaxPos", "NormPos(1280x1024)", "NormPos"}));
    // The version reaches the store before anything else is tried.
    QCOMPARE(key.flushedAfter, (QList<qsizetype>{1, 8}));
    QCOMPARE(key.values.value("FormVersion"), QVariant(0));
    QCOMPARE(key.values.value("ShowCmd"), QVariant(3));
    QCOMPARE(key.values.value("Flags"), QVariant(2));
    QCOMPARE(key.values.value("PixelsPerInch"), QVariant(96));
    // The two points are joined into one text in their order, the minimized one first: -1,-1 and
    // then -4,-4.
    QCOMPARE(key.values.value("MinMaxPos"), QVariant(QStringLiteral("-1,-1,-4,-4")));
    QCOMPARE(key.values.value("NormPos(1280x1024)"), QVariant(QStringLiteral("120,80,844,446")));
}

QTEST_GUILESS_MAIN(TestStoredPlacement)
#include "tst_storedplacement.moc"
