// The unit list from the keyboard alone: the keys that move the current cell
// pick the unit of its row as a click does, and Return does what "Setup
// Unit" does.

#include "DialogFixture.h"

#include <QTimer>

using ui::MainWindow;

namespace {

QString unitAddress(int row)
{
    return QStringLiteral("10.0.0.%1").arg(row + 1);
}

} // namespace

class TestUnitKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_fixture.reset(); }

    void keysPick_data();
    void keysPick();
    void returnSetsUpThePickedUnit();
    void returnWithoutAPickOpensNothing();

private:
    void listUnits(int count);
    void focusUnitList();

    std::unique_ptr<DialogFixture> m_fixture;
};

void TestUnitKeyboard::init()
{
    m_fixture = std::make_unique<DialogFixture>();
    QApplication::setActiveWindow(&m_fixture->mainWindow);
    QVERIFY(QTest::qWaitForWindowActive(&m_fixture->mainWindow));
}

void TestUnitKeyboard::listUnits(int count)
{
    for (int row = 0; row < count; ++row)
        m_fixture->session.handleDatagram(
            receivedFrom(qPrintable(unitAddress(row)), quint16(4000 + row), "7B C8 7D 55"));
}

void TestUnitKeyboard::focusUnitList()
{
    MainWindow &form = m_fixture->mainWindow;
    // Backwards from the broadcast button: the unit list comes before it.
    form.broadcastButton->setFocus();
    QTest::keyClick(form.broadcastButton, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(form.unitList->hasFocus());
}

void TestUnitKeyboard::keysPick_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("picked");     // the unit's row; -1: none
    QTest::addColumn<int>("currentRow"); // afterwards

    // Taking the focus makes the first row current and picks nothing.
    QTest::newRow("1 unit: focus alone") << 1 << QStringList{} << -1 << 0;
    // The trailing empty row holds no unit, as a click there picks none.
    QTest::newRow("1 unit: Down, onto the empty row") << 1 << QStringList{"Down"} << -1 << 1;
    QTest::newRow("1 unit: Down, Up") << 1 << QStringList{"Down", "Up"} << 0 << 0;
    QTest::newRow("1 unit: End") << 1 << QStringList{"End"} << -1 << 1;
    QTest::newRow("1 unit: End, Home") << 1 << QStringList{"End", "Home"} << 0 << 0;
    QTest::newRow("1 unit: PageDown") << 1 << QStringList{"PgDown"} << -1 << 1;
    QTest::newRow("2 units: Down") << 2 << QStringList{"Down"} << 1 << 1;
    QTest::newRow("2 units: Down, Down keeps the pick") << 2 << QStringList{"Down", "Down"} << 1 << 2;
    QTest::newRow("2 units: End, Up") << 2 << QStringList{"End", "Up"} << 1 << 1;
    QTest::newRow("2 units: Right picks the same row") << 2 << QStringList{"Right"} << 0 << 0;
    // Fourteen rows show: a page further is row 14.
    QTest::newRow("30 units: PageDown") << 30 << QStringList{"PgDown"} << 14 << 14;
    QTest::newRow("30 units: End, Up") << 30 << QStringList{"End", "Up"} << 29 << 29;
    QTest::newRow("30 units: End, Home") << 30 << QStringList{"End", "Home"} << 0 << 0;
    QTest::newRow("30 units: a letter moves nothing") << 30 << QStringList{"1"} << -1 << 0;
}

void TestUnitKeyboard::keysPick()
{
    QFETCH(int, units);
    QFETCH(QStringList, keys);
    QFETCH(int, picked);
    QFETCH(int, currentRow);
    MainWindow &form = m_fixture->mainWindow;
    listUnits(units);
    focusUnitList();
    for (const QString &key : keys)
        QTest::keyClick(form.unitList, QKeySequence(key)[0].key());

    QCOMPARE(form.unitList->currentIndex().row(), currentRow);
    QCOMPARE(form.setupUnitButton->isEnabled(), picked >= 0);
    QCOMPARE(m_fixture->dialog.ipEdit->text(), picked >= 0 ? unitAddress(picked) : QStringLiteral("0.0.0.0"));
}

void TestUnitKeyboard::returnSetsUpThePickedUnit()
{
    DialogFixture &f = *m_fixture;
    listUnits(2);
    focusUnitList();
    QTest::keyClick(f.mainWindow.unitList, Qt::Key_Down);
    bool modalWhileShown = false;
    QString target;
    // The dialog runs its own event loop: a timer inside it looks, then closes.
    QTimer look;
    connect(&look, &QTimer::timeout, &f.dialog, [&] {
        if (!f.dialog.isVisible())
            return;
        modalWhileShown = QApplication::activeModalWidget() == &f.dialog;
        target = f.dialog.ipEdit->text();
        f.dialog.close();
    });
    look.start(10);
    QTest::keyClick(f.mainWindow.unitList, Qt::Key_Return);
    QTRY_VERIFY(modalWhileShown);
    QCOMPARE(target, unitAddress(1));
    QTRY_VERIFY(!f.dialog.isVisible());
}

void TestUnitKeyboard::returnWithoutAPickOpensNothing()
{
    DialogFixture &f = *m_fixture;
    listUnits(2);
    focusUnitList();
    QTest::keyClick(f.mainWindow.unitList, Qt::Key_Return);
    QTest::keyClick(f.mainWindow.unitList, Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.app.boxTexts.isEmpty());
}

QTEST_MAIN(TestUnitKeyboard)
#include "tst_unitkeyboard.moc"
