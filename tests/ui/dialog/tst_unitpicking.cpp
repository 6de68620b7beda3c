// Discovery, the unit list and the choice of a unit, seen from the user's
// side: real clicks on the main window, a listener in the units' place.

#include "DialogFixture.h"
#include "core/fleet/FleetReader.h"

#include <QSignalSpy>
#include <QTimer>

using namespace core;
using ui::MainWindow;

namespace {

// Feeds discovery answers straight into the session, so that rows appear in the unit list without
// a network, and then clicks on the window as a user would. What a click picked is read from two
// places: whether the setup button is enabled, and the address in the dialog's IP field. Discovery
// itself is counted at the fixture's listener. The last two tests open the dialog or keep it shut,
// which depends on when the event loop runs, so the order of their steps matters.
void listUnit(UnitSession &session, const char *ip, quint16 port)
{
    session.handleDatagram(receivedFrom(ip, port, "7B C8 7D 55"));
}

} // namespace

class TestUnitPicking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so no pick or listed unit carries over.
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    // Also runs after a failed test, and takes the old fixture down before the next one is built.
    void cleanup() { m_fixture.reset(); }

    void discoveryStartsTheListAfresh();
    void selection_data();
    void selection();
    void setupUnitShowsTheDialogModally();
    void setupUnitWaitsForAReading();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

void TestUnitPicking::discoveryStartsTheListAfresh()
{
    DialogFixture &f = *m_fixture;
    const char *earlier[] = {"10.0.0.11", "10.0.0.12", "10.0.0.13", "10.0.0.14", "10.0.0.15"};
    for (const char *ip : earlier)
        listUnit(f.session, ip, 40000);
    // cellRect() takes the column first: column 0, row 2, which is 10.0.0.13.
    QTest::mouseClick(f.mainWindow.unitList->viewport(), Qt::LeftButton, {},
                      f.mainWindow.unitList->cellRect(0, 2).center());
    QVERIFY(f.mainWindow.setupUnitButton->isEnabled());

    // The second press meets a list that is already empty and must still send a discovery and
    // leave the same state.
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(f.mainWindow.broadcastButton, Qt::LeftButton);
        // One discovery for each click.
        QTRY_COMPARE(f.units.count(), 1);
        // Without this the second round would count 2.
        f.units.clear();

        QVERIFY(!f.mainWindow.setupUnitButton->isEnabled());
        // Only the trailing empty row is left.
        QCOMPARE(f.mainWindow.unitList->rowCount(), 1);
        QCOMPARE(f.app.unitRow(0), (QStringList{"", "", ""}));
        // The target stays; it cannot be used until a unit is chosen again.
        QCOMPARE(f.dialog.ipEdit->text(), QStringLiteral("10.0.0.13"));
    }

    listUnit(f.session, "10.0.0.7", 4001);
    // Was listed before the discovery with port 40000. It must come back as a new row with 4002,
    // in the order of answering and not in its old place.
    listUnit(f.session, "10.0.0.12", 4002);
    QCOMPARE(f.mainWindow.unitList->rowCount(), 3);
    QCOMPARE(f.app.unitRow(0), (QStringList{"10.0.0.7", "4001", "33333"}));
    QCOMPARE(f.app.unitRow(1), (QStringList{"10.0.0.12", "4002", "33333"}));
    QCOMPARE(f.app.unitRow(2), (QStringList{"", "", ""}));
}

// Where the click lands. Only Cell hits a unit; the other three must change nothing.
enum class Spot { Cell, TrailingEmptyRow, BelowTheLastRow, RightOfTheLastColumn };

void TestUnitPicking::selection_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("target"); // empty: nothing changes

    // Either button picks, so the six spots are run once for each, twelve rows in all.
    for (const auto &[name, button] : {std::pair{"left", Qt::LeftButton}, std::pair{"right", Qt::RightButton}}) {
        QTest::addRow("%s click on IP", name) << button << Spot::Cell << 0 << "192.168.1.20";
        QTest::addRow("%s click on SRC-Port", name) << button << Spot::Cell << 1 << "192.168.1.20";
        QTest::addRow("%s click on DST-Port", name) << button << Spot::Cell << 2 << "192.168.1.20";
        QTest::addRow("%s click on the trailing empty row", name) << button << Spot::TrailingEmptyRow << 0 << "";
        QTest::addRow("%s click below the last row", name) << button << Spot::BelowTheLastRow << 0 << "";
        QTest::addRow("%s click right of the last column", name) << button << Spot::RightOfTheLastColumn << 2 << "";
    }
}

void TestUnitPicking::selection()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Spot, spot);
    QFETCH(int, column);
    QFETCH(QString, target);
    MainWindow &form = m_fixture->mainWindow;
    ui::GridView &grid = *form.unitList;
    // The unit to pick sits between two others, so that picking the first or the last row by
    // mistake shows in the address.
    listUnit(m_fixture->session, "10.0.0.5", 4000);
    listUnit(m_fixture->session, "192.168.1.20", 4001);
    listUnit(m_fixture->session, "10.0.0.7", 4002);

    const int unitRow = 1;
    // Three units and the empty row make four rows, so this is row 3.
    const int trailingRow = grid.rowCount() - 1;
    // The middle of the unit's cell is the starting point; the cases below move it away where
    // needed.
    QPoint at = grid.cellRect(column, unitRow).center();
    switch (spot) {
    case Spot::Cell: break;
    case Spot::TrailingEmptyRow: at = grid.cellRect(column, trailingRow).center(); break;
    case Spot::BelowTheLastRow:
        // Three row heights under the middle of the last row, where the grid draws no row.
        at = grid.cellRect(column, trailingRow).center() + QPoint(0, 3 * ui::GridView::ROW_HEIGHT);
        break;
    // Stays at the height of the unit's row, so that only the column is missed.
    case Spot::RightOfTheLastColumn: at.setX(grid.cellRect(column, unitRow).right() + 10); break;
    }
    // A click outside the viewport would pick nothing either, and the rows that expect no pick
    // would pass without testing anything.
    QVERIFY(grid.viewport()->rect().contains(at));

    QTest::mouseClick(grid.viewport(), button, {}, at);
    const bool selects = !target.isEmpty();
    QCOMPARE(form.setupUnitButton->isEnabled(), selects);
    // With nothing picked the field still shows 0.0.0.0.
    QCOMPARE(m_fixture->dialog.ipEdit->text(), selects ? target : QStringLiteral("0.0.0.0"));
    QCOMPARE(grid.rowCount(), 4);
}

void TestUnitPicking::setupUnitShowsTheDialogModally()
{
    DialogFixture &f = *m_fixture;
    listUnit(f.session, "127.0.0.3", 4000);
    // A right click on the second column: picking works the same for it as for a left click on the
    // first.
    QTest::mouseClick(f.mainWindow.unitList->viewport(), Qt::RightButton, {},
                      f.mainWindow.unitList->cellRect(1, 0).center());
    // Closing the dialog makes sure the listener is on again.
    f.session.listeningEndpoint().setActive(false);

    bool modalWhileShown = false;
    // Queued first, because the click below stays in the dialog's event loop until this lambda
    // closes the dialog.
    QTimer::singleShot(0, &f.dialog, [&] {
        // Noted before close(), after which neither condition would hold.
        modalWhileShown = f.dialog.isVisible() && QApplication::activeModalWidget() == &f.dialog;
        f.dialog.close();
    });
    QTest::mouseClick(f.mainWindow.setupUnitButton, Qt::LeftButton);

    QVERIFY(modalWhileShown);
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(f.session.listeningEndpoint().isActive());
    QVERIFY(f.mainWindow.setupUnitButton->isEnabled());
    // The unit and the empty row: opening the dialog leaves the list as it was.
    QCOMPARE(f.mainWindow.unitList->rowCount(), 2);
    QVERIFY(f.app.boxTexts.isEmpty());
}

void TestUnitPicking::setupUnitWaitsForAReading()
{
    DialogFixture &f = *m_fixture;
    listUnit(f.session, "127.0.0.3", 4000);
    QTest::mouseClick(f.mainWindow.unitList->viewport(), Qt::LeftButton, {},
                      f.mainWindow.unitList->cellRect(0, 0).center());
    QVERIFY(f.mainWindow.setupUnitButton->isEnabled());
    // Return opens the dialog once the key's handling has ended; a reading
    // that begins before that keeps it shut.
    QTest::keyClick(f.mainWindow.unitList, Qt::Key_Return);
    // Started after the key press and before any event is processed, the gap in which the opening
    // is still pending.
    FleetReader reader(f.session);
    QSignalSpy finished(&reader, &FleetReader::finished);
    QVERIFY(reader.start());
    // Gives the pending opening its chance to run.
    QCoreApplication::processEvents();
    QVERIFY(!f.dialog.isVisible());
    QVERIFY(!f.mainWindow.setupUnitButton->isEnabled());
    // A second press, now with the reading under way, must be refused as well.
    QTest::keyClick(f.mainWindow.unitList, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!f.dialog.isVisible());
    // The reading's answers stay out of the dialog's fields.
    f.answer("7B 03 7D 41 42 00");
    // The answer carried 41 42, "AB"; were the dialog listening, the field would show it.
    QCOMPARE(f.dialog.hostNameEdit->text(), QString());
    // The reading still holds the conversation, so the checks above were made while it ran.
    QCOMPARE(f.session.conversationHolder(), &reader);

    // Once it finishes, the button must come back by itself and the conversation be free again.
    QVERIFY(finished.wait());
    QVERIFY(f.mainWindow.setupUnitButton->isEnabled());
    QVERIFY(!f.session.conversationHeld());
    QVERIFY(f.app.boxTexts.isEmpty());
}

QTEST_MAIN(TestUnitPicking)
#include "tst_unitpicking.moc"
