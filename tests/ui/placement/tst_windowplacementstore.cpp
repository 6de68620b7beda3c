// The stored placement of a window across runs: each "run" is a fresh test
// window over the same temporary store. Screen size and pixel density are
// injected, since the offscreen platform has one fixed screen.

#include "PlacementTestWindow.h"
#include "RectText.h"

#include "core/placement/SettingsFormat.h"
#include "core/placement/SettingsKey.h"
#include "ui/shell/ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// Masks out flags such as Qt::WindowActive, so that comparing states does not depend on which
// window has the focus.
constexpr Qt::WindowStates SHOWN_STATES = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
// A window 724 x 366 pixels, frame included, at the left 120 and the top 80.
constexpr QRect OUTER_AT_120_80(120, 80, 724, 366);
// The store's key as error boxes name it. The same values lie in the group [Form1] of the file
// kelvra/LUMA-KIT.keys.
const QString KEY_PATH = QStringLiteral("Software\\kelvra\\LUMA-KIT\\Form1");

// Passes every call on and notes the names written, in order.
class RecordingKey final : public core::SettingsKey
{
public:
    // Takes ownership of the wrapped key but only refers to the list, which must therefore outlive
    // the key. Here it is a member of the test class, which outlives the windows made in its
    // tests.
    RecordingKey(std::unique_ptr<core::SettingsKey> key, QStringList &writes)
        : m_key(std::move(key))
        , m_writes(writes)
    {
    }
    QString path() const override { return m_key->path(); }
    QVariant value(const QString &name) override { return m_key->value(name); }
    // The name is noted before the call is passed on, so the list shows each attempted write, even
    // one that fails. Reads and flushes leave no trace in it.
    void writeInteger(const QString &name, qint32 value) override
    {
        m_writes.append(name);
        m_key->writeInteger(name, value);
    }
    void writeText(const QString &name, const QString &text) override
    {
        m_writes.append(name);
        m_key->writeText(name, text);
    }
    void flush() override { m_key->flush(); }

private:
    std::unique_ptr<core::SettingsKey> m_key;
    QStringList &m_writes;
};

// The names a complete save writes, in the order it writes them, since comparing string lists
// compares the order too. The suffix is the resolution: with "(1280x1024)" each position is
// expected first as "NormPos(1280x1024)" and then under its plain name.
QStringList eightValueNames(const QString &suffix)
{
    return {QStringLiteral("FormVersion"),
            QStringLiteral("ShowCmd"),
            QStringLiteral("Flags"),
            QStringLiteral("PixelsPerInch"),
            "MinMaxPos" + suffix,
            QStringLiteral("MinMaxPos"),
            "NormPos" + suffix,
            QStringLiteral("NormPos")};
}

// A widget has no window handle until its native window is created; until then the margins are
// null, which isCentredAtDesignedSize takes as "not known yet".
QMargins frameOf(const QWidget &form)
{
    return form.windowHandle() ? form.windowHandle()->frameMargins() : QMargins();
}

// setGeometry() takes the client area, so the frame is subtracted first. With margins of 2 on each
// side, 724 x 366 at 120,80 becomes a client area of 720 x 362 at 122,82. The window must have
// been shown before, or the margins are still null and the frame ends up outside the wanted
// rectangle.
void placeFrame(QWidget &form, const QRect &outer)
{
    form.setGeometry(outer.marginsRemoved(frameOf(form)));
}

// Of a window in the normal state. Under X11 the frame is known only a while
// after the window is shown.
bool isCentredAtDesignedSize(const QWidget &form)
{
    // Measured against the platform's real screen, not the injected m_display, whose size only the
    // store sees.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint offset = form.frameGeometry().center() - screen.center();
    // A null frame counts as failure, so QTRY_VERIFY keeps polling until the frame is known. One
    // pixel of deviation is allowed because QRect::center() halves whole numbers: an outer width
    // of 712 on a 1280 pixel screen has its centre at 639 when placed at 284, and at 638 when
    // placed at 283.
    return !frameOf(form).isNull() && form.size() == PlacementTestWindow::DESIGNED_CLIENT_SIZE && qAbs(offset.x()) <= 1
           && qAbs(offset.y()) <= 1;
}

} // namespace

// Each test may seed the store file, then makes a window with makeForm() and shows it, which
// restores the placement. Closing the window, or destroying it unsaved, saves the placement, and
// stored() reads the result back. Meanwhile m_writes collects the names written and m_boxes the
// error texts. Windows are locals of the test functions, so they are gone before cleanup() removes
// the directory they save into.
class TestWindowPlacementStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunCentresAndSavesEightValues();
    void outerRectangleText();
    void restore_data();
    void restore();
    void reopen_data();
    void reopen();
    void resolutionChange();
    void workAreaCoordinates();
    void minimizedPositionIsKept();
    void versionBelowZeroRewritesAll();
    void restoresOnlyOnce();
    void closeSavesOnlyWhenAccepted();
    void destruction_data();
    void destruction();
    void storeFailure_data();
    void storeFailure();

private:
    std::unique_ptr<PlacementTestWindow> makeForm();
    bool showForm(PlacementTestWindow &form);
    void seed(const QByteArray &values);
    QString storeFileName() const;
    QVariant stored(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // The store gets this through a callback, so a test can pretend to have another screen by
    // changing it before it makes a window.
    core::DisplayMetrics m_display;
    // Emptied only by init(), so it adds up the writes of all windows made within one test.
    QStringList m_writes;
    QStringList m_boxes;
};

// QtTest runs this before every test function and every data row, so each starts with an empty
// store. The settings path must be set before a window is made, because QSettings::setPath() does
// not affect settings objects that already exist.
void TestWindowPlacementStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QSettings::setPath(core::typedSettingsFormat(), QSettings::UserScope, m_dir->path());
    // Set anew each time, since some tests change the screen size or the work area.
    m_display = {QSize(1280, 1024), 96, QPoint(0, 0)};
    m_writes.clear();
    m_boxes.clear();
    // Error texts go into the list instead of a box on the screen, so tests can compare them and
    // none waits for a user.
    ui::setErrorBoxPresenter([this](const QString &, const QString &text) { m_boxes.append(text); });
}

void TestWindowPlacementStore::cleanup()
{
    // The presenter installed by init() captures this test object, so it is taken out again after
    // every test.
    ui::setErrorBoxPresenter({});
    m_dir.reset();
}

std::unique_ptr<PlacementTestWindow> TestWindowPlacementStore::makeForm()
{
    // Wraps the real user settings key, so values still reach the file in the temporary directory
    // while their names are recorded.
    auto openKey = [this](const QString &name) {
        return std::make_unique<RecordingKey>(core::openUserSettingsKey(name), m_writes);
    };
    return std::make_unique<PlacementTestWindow>(openKey, [this] { return m_display; });
}

// The state is looked at after show(), because restoring happens during it and may minimize the
// window. A minimized window is never exposed, so waiting for that would time out; processing the
// pending events has to do.
bool TestWindowPlacementStore::showForm(PlacementTestWindow &form)
{
    form.show();
    if (form.windowState() & Qt::WindowMinimized) {
        QCoreApplication::processEvents();
        return true;
    }
    return QTest::qWaitForWindowExposed(&form);
}

QString TestWindowPlacementStore::storeFileName() const
{
    return m_dir->filePath(QStringLiteral("kelvra/LUMA-KIT.keys"));
}

// Replaces the whole store file with one [Form1] section holding the given lines. The file is
// closed on return, before a window reads it. Numbers are written in hexadecimal: dword:00000060
// is 96.
void TestWindowPlacementStore::seed(const QByteArray &values)
{
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("kelvra")));
    QFile file(storeFileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Form1]\n" + values);
}

// Reads through QSettings rather than through the store's own key, so the check does not lean on
// the class under test. A name that was never written gives an invalid QVariant.
QVariant TestWindowPlacementStore::stored(const QString &name) const
{
    QSettings settings(core::typedSettingsFormat(), QSettings::UserScope, QStringLiteral("kelvra"),
                       QStringLiteral("LUMA-KIT"));
    return settings.value("Form1/" + name);
}

void TestWindowPlacementStore::firstRunCentresAndSavesEightValues()
{
    auto form = makeForm();
    QVERIFY(showForm(*form));
    QVERIFY(form->restoredBeforeShowHandler);
    QVERIFY(!form->storage->placementApplied());
    QTRY_VERIFY(isCentredAtDesignedSize(*form));
    QCOMPARE(form->windowState() & SHOWN_STATES, Qt::WindowStates());
    // Restoring and showing alone must not touch the store; writes come with the close.
    QVERIFY(m_writes.isEmpty());

    // Taken while the window is still open, as the values the save at close is expected to write.
    const QRect outer = form->frameGeometry();
    const QMargins frame = frameOf(*form);
    QVERIFY(form->close());
    QCOMPARE(m_writes, eightValueNames(QStringLiteral("(1280x1024)")));

    QCOMPARE(stored("FormVersion"), QVariant(0));
    QCOMPARE(stored("ShowCmd"), QVariant(1));
    QCOMPARE(stored("Flags"), QVariant(0));
    QCOMPARE(stored("PixelsPerInch"), QVariant(96));
    // With nothing stored before, the minimized position is -1,-1. The second pair is the negated
    // left and bottom frame: margins of 8 would give "-1,-1,-8,-8".
    const QString minMax = QStringLiteral("-1,-1,%1,%2").arg(-frame.left()).arg(-frame.bottom());
    QCOMPARE(stored("MinMaxPos(1280x1024)"), QVariant(minMax));
    QCOMPARE(stored("MinMaxPos"), QVariant(minMax));
    QCOMPARE(stored("NormPos(1280x1024)"), QVariant(rectText(outer)));
    QCOMPARE(stored("NormPos"), QVariant(rectText(outer)));
    QVERIFY(m_boxes.isEmpty());
}

// Right and bottom lie one past the last pixel: 120 + 724 = 844 and 80 + 366 = 446.
void TestWindowPlacementStore::outerRectangleText()
{
    auto form = makeForm();
    QVERIFY(showForm(*form));
    placeFrame(*form, OUTER_AT_120_80);
    QTRY_COMPARE(form->frameGeometry(), OUTER_AT_120_80);
    QVERIFY(form->close());
    QCOMPARE(stored("NormPos"), QVariant(QStringLiteral("120,80,844,446")));
}

// "applied" tells whether the stored rectangle is used, "state" how the window first appears. The
// two are independent: a rejected rectangle can still come with a stored state.
void TestWindowPlacementStore::restore_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<int>("state");

    const QByteArray at120 = "\"NormPos(1280x1024)\"=\"120,80,844,446\"\n";
    const QByteArray ppi96 = "\"PixelsPerInch\"=dword:00000060\n";
    const QByteArray maximized = "\"ShowCmd\"=dword:00000003\n";
    const int normal = Qt::WindowNoState;

    QTest::newRow("nothing stored") << QByteArray() << false << normal;
    QTest::newRow("normal at 120,80") << at120 + ppi96 << true << normal;
    QTest::newRow("no pixels per inch counts as the screen's") << at120 << true << normal;
    // A name suffixed with another resolution is passed over, so 0,0,100,100 must not show up.
    QTest::newRow("plain name when the resolution has none")
        << QByteArray("\"NormPos\"=\"120,80,844,446\"\n\"NormPos(1920x1080)\"=\"0,0,100,100\"\n") << true << normal;
    QTest::newRow("suffixed name before the plain one") << at120 + "\"NormPos\"=\"300,200,1024,566\"\n"
                                                        << true << normal;
    QTest::newRow("maximized") << at120 + maximized << true << int(Qt::WindowMaximized);
    QTest::newRow("minimized") << at120 + "\"ShowCmd\"=dword:00000002\n" << true << int(Qt::WindowMinimized);
    // Bit 2 in "Flags" says that the minimized window was maximized before, which Qt expresses by
    // setting both states.
    QTest::newRow("minimized, to restore maximized") << at120 + "\"ShowCmd\"=dword:00000002\n\"Flags\"=dword:00000002\n"
                                                     << true << int(Qt::WindowMinimized | Qt::WindowMaximized);
    QTest::newRow("show command 7 is minimized") << at120 + "\"ShowCmd\"=dword:00000007\n"
                                                 << true << int(Qt::WindowMinimized);
    QTest::newRow("show command 9 is normal") << at120 + "\"ShowCmd\"=dword:00000009\n" << true << normal;
    // Hexadecimal 78 is 120, which differs from the injected 96, so the rectangle is dropped while
    // the maximized state stays.
    QTest::newRow("changed pixels per inch applies the state only")
        << at120 + maximized + "\"PixelsPerInch\"=dword:00000078\n"
        << false << int(Qt::WindowMaximized);
    QTest::newRow("right equal to left") << QByteArray("\"NormPos\"=\"120,80,120,446\"\n") << false << normal;
    QTest::newRow("right left of left") << QByteArray("\"NormPos\"=\"844,80,120,446\"\n") << false << normal;
    // ffffffff is -1 as a signed 32-bit number. A version below zero discards the state along with
    // the rectangle.
    QTest::newRow("version -1 applies nothing")
        << "\"FormVersion\"=dword:ffffffff\n" + at120 + maximized << false << normal;
    QTest::newRow("version -1 held as text") << "\"FormVersion\"=\"-1\"\n" + at120 + maximized << false << normal;
    QTest::newRow("garbage version reads as 0") << "\"FormVersion\"=\"new\"\n" + at120 << true << normal;
    QTest::newRow("show command held as text") << at120 + "\"ShowCmd\"=\"3\"\n" << true << int(Qt::WindowMaximized);
    QTest::newRow("pixels per inch held as text") << at120 + "\"PixelsPerInch\"=\"96\"\n" << true << normal;
    QTest::newRow("garbage pixels per inch counts as the screen's") << at120 + "\"PixelsPerInch\"=\"many\"\n"
                                                                    << true << normal;
    QTest::newRow("position held as a number reads as empty")
        << QByteArray("\"NormPos\"=dword:00000078\n") << false << normal;
    // The plain name is a fallback for a missing suffixed value only, not for one that is there
    // but cannot be used.
    QTest::newRow("unusable suffixed value hides the plain one")
        << QByteArray("\"NormPos(1280x1024)\"=dword:00000078\n\"NormPos\"=\"120,80,844,446\"\n") << false << normal;
    QTest::newRow("empty texts") << QByteArray("\"NormPos\"=\"\"\n\"MinMaxPos\"=\"\"\n") << false << normal;
    // The bad number and the unclosed quote each cost only their own line; the good position after
    // them is still read.
    QTest::newRow("damaged lines read as missing")
        << "\"ShowCmd\"=dword:zz\n\"NormPos\"=\"1,2\n" + at120 << true << normal;
}

void TestWindowPlacementStore::restore()
{
    QFETCH(QByteArray, values);
    QFETCH(bool, applied);
    QFETCH(int, state);
    seed(values);

    auto form = makeForm();
    QVERIFY(showForm(*form));
    QVERIFY(form->restoredBeforeShowHandler);
    QCOMPARE(form->storage->placementApplied(), applied);
    QCOMPARE(int(form->windowState() & SHOWN_STATES), state);
    // Leaves the maximized or minimized state, so that the frame shows the normal rectangle in
    // every row. Where no rectangle was applied, that is the centred default, even if the state
    // was restored.
    form->showNormal();
    if (applied)
        QTRY_COMPARE(form->frameGeometry(), OUTER_AT_120_80);
    else
        QTRY_VERIFY(isCentredAtDesignedSize(*form));
    QVERIFY(m_boxes.isEmpty());
}

// The state set on the window, and the "ShowCmd" and "Flags" expected in the store: 1 is normal, 2
// minimized and 3 maximized.
void TestWindowPlacementStore::reopen_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("showCommand");
    QTest::addColumn<int>("flags");
    QTest::newRow("normal") << int(Qt::WindowNoState) << 1 << 0;
    QTest::newRow("maximized") << int(Qt::WindowMaximized) << 3 << 0;
    QTest::newRow("minimized") << int(Qt::WindowMinimized) << 2 << 0;
    QTest::newRow("minimized from maximized") << int(Qt::WindowMinimized | Qt::WindowMaximized) << 2 << 2;
}

void TestWindowPlacementStore::reopen()
{
    QFETCH(int, state);
    QFETCH(int, showCommand);
    QFETCH(int, flags);
    {
        // The first window lives in its own block, so it is closed and destroyed before the second
        // one reads the store.
        auto form = makeForm();
        QVERIFY(showForm(*form));
        // Placed while still in the normal state, because this rectangle, not the maximized or
        // minimized one, must end up in "NormPos".
        placeFrame(*form, OUTER_AT_120_80);
        QTRY_COMPARE(form->frameGeometry(), OUTER_AT_120_80);
        form->setWindowState(Qt::WindowStates(state));
        QTRY_COMPARE(int(form->windowState() & SHOWN_STATES), state);
        QVERIFY(form->close());
    }
    QCOMPARE(stored("ShowCmd"), QVariant(showCommand));
    QCOMPARE(stored("Flags"), QVariant(flags));
    QCOMPARE(stored("NormPos"), QVariant(QStringLiteral("120,80,844,446")));

    auto form = makeForm();
    QVERIFY(showForm(*form));
    QVERIFY(form->storage->placementApplied());
    QCOMPARE(int(form->windowState() & SHOWN_STATES), state);
    form->showNormal();
    QTRY_COMPARE(form->frameGeometry(), OUTER_AT_120_80);
}

// Each resolution keeps the placement last saved at it; the plain names keep
// the last one saved at any.
void TestWindowPlacementStore::resolutionChange()
{
    const QRect elsewhere(300, 200, 724, 366);
    // One run of the program: open at the given screen size, expect a rectangle, move to another
    // and close. The screen size is set before the window is made, so both restore and save see
    // it.
    auto run = [this](QSize screen, const QRect &expected, const QRect &moveTo) {
        m_display.primaryScreenSize = screen;
        auto form = makeForm();
        QVERIFY(showForm(*form));
        QTRY_COMPARE(form->frameGeometry(), expected);
        placeFrame(*form, moveTo);
        QTRY_COMPARE(form->frameGeometry(), moveTo);
        QVERIFY(form->close());
    };
    seed("\"NormPos(1280x1024)\"=\"120,80,844,446\"\n\"NormPos\"=\"120,80,844,446\"\n");

    // Nothing is stored for 1920x1080 yet, so the plain name supplies 120,80.
    run(QSize(1920, 1080), OUTER_AT_120_80, elsewhere);
    // A failed check inside the lambda only leaves the lambda, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stored("NormPos(1920x1080)"), QVariant(rectText(elsewhere)));
    QCOMPARE(stored("NormPos"), QVariant(rectText(elsewhere)));
    // The save at 1920x1080 must leave the value of the other resolution alone.
    QCOMPARE(stored("NormPos(1280x1024)"), QVariant(rectText(OUTER_AT_120_80)));
    QVERIFY(stored("MinMaxPos(1920x1080)").isValid());

    // The plain name now holds 300,200, so getting 120,80 proves that the suffixed name wins.
    // Closing sets the plain name back to 120,80.
    run(QSize(1280, 1024), OUTER_AT_120_80, OUTER_AT_120_80);
    if (QTest::currentTestFailed())
        return;
    // The reverse check: the plain name says 120,80, yet this resolution's own value brings back
    // 300,200.
    run(QSize(1920, 1080), elsewhere, elsewhere);
}

// Stored rectangles leave out a panel at the top or left of the screen.
void TestWindowPlacementStore::workAreaCoordinates()
{
    // A panel 30 pixels high at the top. The frame lies at y = 110 on the screen and is stored as
    // 110 - 30 = 80; restoring adds the 30 again.
    m_display.workAreaOrigin = QPoint(0, 30);
    const QRect onScreen = OUTER_AT_120_80.translated(0, 30);
    {
        auto form = makeForm();
        QVERIFY(showForm(*form));
        placeFrame(*form, onScreen);
        QTRY_COMPARE(form->frameGeometry(), onScreen);
        QVERIFY(form->close());
    }
    QCOMPARE(stored("NormPos"), QVariant(QStringLiteral("120,80,844,446")));
    auto form = makeForm();
    QVERIFY(showForm(*form));
    QTRY_COMPARE(form->frameGeometry(), onScreen);
}

// Qt has no minimized position; the one restored is saved again. The
// maximized one is always the negated sizing frame.
void TestWindowPlacementStore::minimizedPositionIsKept()
{
    seed("\"MinMaxPos\"=\"5,6,7,8\"\n\"NormPos\"=\"120,80,844,446\"\n");
    auto form = makeForm();
    QVERIFY(showForm(*form));
    const QMargins frame = frameOf(*form);
    QVERIFY(form->close());
    // 5,6 survives the round trip, while the stored 7,8 gives way to the current frame.
    QCOMPARE(stored("MinMaxPos"), QVariant(QStringLiteral("5,6,%1,%2").arg(-frame.left()).arg(-frame.bottom())));
}

// A negative version makes the store count as unusable: neither the maximized state nor the
// rectangle is applied. The save at close then replaces everything, including the unreadable
// "Flags", and sets the version to 0.
void TestWindowPlacementStore::versionBelowZeroRewritesAll()
{
    seed("\"FormVersion\"=dword:ffffffff\n\"ShowCmd\"=dword:00000003\n\"NormPos\"=\"120,80,844,446\"\n"
         "\"Flags\"=\"junk\"\n");
    auto form = makeForm();
    QVERIFY(showForm(*form));
    QVERIFY(!form->storage->placementApplied());
    QCOMPARE(form->windowState() & SHOWN_STATES, Qt::WindowStates());
    QTRY_VERIFY(isCentredAtDesignedSize(*form));
    const QRect outer = form->frameGeometry();
    QVERIFY(form->close());

    QCOMPARE(m_writes, eightValueNames(QStringLiteral("(1280x1024)")));
    QCOMPARE(stored("FormVersion"), QVariant(0));
    QCOMPARE(stored("ShowCmd"), QVariant(1));
    QCOMPARE(stored("Flags"), QVariant(0));
    QCOMPARE(stored("NormPos"), QVariant(rectText(outer)));
}

// The first show restores 120,80. After the move, hiding and showing again must leave the window
// at 300,200, although its show handler runs a second time.
void TestWindowPlacementStore::restoresOnlyOnce()
{
    seed("\"NormPos\"=\"120,80,844,446\"\n");
    auto form = makeForm();
    QVERIFY(showForm(*form));
    const QRect moved(300, 200, 724, 366);
    placeFrame(*form, moved);
    QTRY_COMPARE(form->frameGeometry(), moved);
    form->hide();
    QVERIFY(showForm(*form));
    QCOMPARE(form->showHandlerRuns, 2);
    QTRY_COMPARE(form->frameGeometry(), moved);
}

// A refused close keeps the window open and must write nothing; the accepted one saves all eight
// values once.
void TestWindowPlacementStore::closeSavesOnlyWhenAccepted()
{
    auto form = makeForm();
    QVERIFY(showForm(*form));
    form->acceptClose = false;
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QVERIFY(m_writes.isEmpty());

    form->acceptClose = true;
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(m_writes, eightValueNames(QStringLiteral("(1280x1024)")));
    QVERIFY(form->storage->isSaved());

    form.reset();
    QCOMPARE(m_writes.size(), 8); // destroying a window saved since its restore saves nothing more
}

void TestWindowPlacementStore::destruction_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("shown, then destroyed without a close") << true << eightValueNames(QStringLiteral("(1280x1024)"));
    // A start that fails between creating the window and showing it.
    QTest::newRow("destroyed before it was shown") << false << QStringList();
}

// Destroying a shown window saves it even without a close. One never shown has restored nothing
// and must not save either, so not even the store file comes into being.
void TestWindowPlacementStore::destruction()
{
    QFETCH(bool, shown);
    QFETCH(QStringList, writes);
    auto form = makeForm();
    if (shown)
        QVERIFY(showForm(*form));
    form.reset();
    QCOMPARE(m_writes, writes);
    QCOMPARE(QFile::exists(storeFileName()), shown);
}

// In both rows the save fails; they differ in reading. A store that does not exist simply reads as
// empty, without a box, whereas a folder under the file's name cannot be opened and is reported on
// show.
void TestWindowPlacementStore::storeFailure_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("boxesOnShow");

    const QString openFailed = QStringLiteral("Unable to open key '%1'").arg(KEY_PATH);
    QTest::newRow("folder cannot be made") << true << QStringList();
    QTest::newRow("folder in place of the file") << false << QStringList{openFailed};
}

// A failing store must not get in the way of the window: it still shows, centred, and still
// closes.
void TestWindowPlacementStore::storeFailure()
{
    QFETCH(bool, readable);
    QFETCH(QStringList, boxesOnShow);
    const QString createFailed = QStringLiteral("Unable to create key '%1'").arg(KEY_PATH);
    if (readable) {
        // A plain file where the store's folder would go: nothing to read,
        // and no folder can be made to write in.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QSettings::setPath(core::typedSettingsFormat(), QSettings::UserScope, blocker.fileName());
    } else {
        // A folder with the very name of the store file can be neither read nor written as a file.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("kelvra/LUMA-KIT.keys")));
    }

    auto form = makeForm();
    QVERIFY(showForm(*form));
    QCOMPARE(m_boxes, boxesOnShow);
    QCOMPARE(form->showHandlerRuns, 1);
    QTRY_VERIFY(isCentredAtDesignedSize(*form));

    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    // The close adds exactly one box, after any from the show.
    QCOMPARE(m_boxes, boxesOnShow + QStringList{createFailed});
    // Destroying the window after the failed save must not report the failure a second time.
    form.reset();
    QCOMPARE(m_boxes, boxesOnShow + QStringList{createFailed});
}

QTEST_MAIN(TestWindowPlacementStore)
#include "tst_windowplacementstore.moc"
