// The context menus of the event log and the unit list, opened with a right
// click (or the keyboard) and driven through their actions, with the
// clipboard and the saved file read back.

#include "AppFixture.h"
#include "CsvReader.h"
#include "GridCells.h"
#include "TestDatagrams.h"
#include "UdpPeer.h"
#include "core/log/LogExport.h"
#include "core/log/LogTime.h"
#include "core/message/UnitMessage.h"
#include "ui/files/SavePathPrompt.h"
#include "ui/mainwindow/LogMenu.h"
#include "ui/mainwindow/UnitListMenu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

using ui::MainWindow;
using ui::GridView;

namespace {

const QString LOG_HEADER = QStringLiteral("Time\tUnit IP\tPort\tMessage\n");
const QStringList CSV_HEADER{"Time", "Unit IP", "Port", "Message"};
// Demands milliseconds and a numeric offset such as +01:00, so a time that ends in Z or has no
// offset fails. The offset is what lets saveAsCsvReadsBack() turn the text back into the logged
// instant.
const QRegularExpression ISO_DATE_TIME(
    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));
// Unit names as units sent them: a discovery answer and the name's bytes.
const QByteArray HOSTILE_NAME("a,\"b\"\tc\nd");
// A spreadsheet takes a cell that starts with an equals sign for a formula, so copies and saved
// files must not start a message this way.
const QByteArray FORMULA_NAME("=1+2");
// The bytes FC and DF are ü and ß in Latin-1 but are not valid UTF-8, so a decoder that expects
// UTF-8 would not give the text the tests ask for. A hex escape takes in every hex digit after it,
// so a letter from a to f added here would change the last byte.
const QByteArray LATIN1_NAME("Gr\xFC\xDF");

// Puts the three bytes of a discovery answer before the name, so "U" becomes 7B C8 7D 55. The
// session logs the name as the message and also lists the sender as a unit, which lets one helper
// fill both grids.
TestDatagram discoveryAnswer(const char *sender, quint16 port, const QByteArray &name)
{
    ByteVector bytes = hexBytes("7B C8 7D");
    bytes.insert(bytes.end(), name.begin(), name.end());
    return receivedFrom(sender, port, bytes);
}

enum class Spot { Row, TrailingEmptyRow, BelowTheRows };

// Only Spot::Row uses the row argument; the other spots are worked out from the grid's current row
// count, so call this after the rows are shown.
QPoint spotIn(const GridView &grid, Spot spot, int row)
{
    // Both grids end in one empty row: three entries give a row count of 4 and a trailing row 3,
    // and an empty grid has just row 0.
    const int trailingRow = grid.rowCount() - 1;
    switch (spot) {
    case Spot::Row: return grid.cellRect(1, row).center();
    case Spot::TrailingEmptyRow: return grid.cellRect(1, trailingRow).center();
    // Three row heights under the last row's centre there is no row at all, unlike the trailing
    // row, which exists but holds nothing.
    case Spot::BelowTheRows: return grid.cellRect(1, trailingRow).center() + QPoint(0, 3 * GridView::ROW_HEIGHT);
    }
    return {};
}

} // namespace

class TestContextMenus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copyRow_data();
    void copyRow();
    void copyRowIsDisabledOffTheRows_data();
    void copyRowIsDisabledOffTheRows();
    void keyboardMenuActsOnTheCurrentRow();
    void copyAllHasHeaderAndEveryRow();
    void ctrlCCopiesAllOnlyFromTheLog();
    void selectedRowsAreCopied_data();
    void selectedRowsAreCopied();
    void newRowKeepsTheSelectionWhileTheLogHasTheFocus();
    void saveAsCsvReadsBack();
    void cancelledSaveWritesNothing();
    void failedSaveShowsTheError();
    void droppedMessagesShowInTheLogMenu();
    void countsPastTheBoundsShowInTheMenus();
    void copyAddress_data();
    void copyAddress();

private:
    // Right-clicks the grid at a point of its viewport; the menu that opens.
    QMenu *rightClick(GridView &grid, QPoint at);
    QAction *action(const char *name) const;
    void logRows(const QList<QByteArray> &names);
    // Joins the cells as the grid shows them, without the guarding that copies get, so it equals a
    // copied line only for plain messages such as UNIT-1.
    QString gridRowText(int row) const { return m_app->logRow(row).join(u'\t'); }

    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Gets one entry each time a save path is asked for, so its size also tells how often that
    // happened.
    QStringList m_askedSuggestions;
    // The asker reads this when it is called, not when it is installed. Empty stands for a
    // cancelled dialog.
    QString m_savePath;
};

void TestContextMenus::init()
{
    m_app = std::make_unique<AppFixture>();
    m_folder = std::make_unique<QTemporaryDir>();
    m_askedSuggestions.clear();
    m_savePath.clear();
    // The asker is held outside this object and captures it, so cleanup() has to take it out
    // again.
    ui::setSavePathAsker([this](QWidget *, const QString &, const QString &suggested, const QString &) {
        m_askedSuggestions << suggested;
        return m_savePath;
    });
    // A known text, so that a test can tell an action that copied nothing from one that copied an
    // empty string.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

void TestContextMenus::cleanup()
{
    ui::setSavePathAsker({});
    m_app.reset();
    m_folder.reset();
}

// Returns null if the grid has no such menu or it does not become visible in time, so callers
// verify the result before they go on. Any grid other than the event log is taken for the unit
// list.
QMenu *TestContextMenus::rightClick(GridView &grid, QPoint at)
{
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, at);
    const QString name = &grid == m_app->mainWindow->eventLog ? "eventLogMenu" : "unitListMenu";
    auto *menu = grid.findChild<QMenu *>(name);
    return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}

// Searches the whole window, so an action is found while its menu is closed too. Callers use the
// pointer unchecked, so the object names here must match those in the window.
QAction *TestContextMenus::action(const char *name) const
{
    return m_app->mainWindow->findChild<QAction *>(QString::fromLatin1(name));
}

void TestContextMenus::logRows(const QList<QByteArray> &names)
{
    const char *senders[] = {"10.0.0.5", "192.168.1.20", "127.0.0.3"};
    // The senders repeat after three and the ports count up: names[1] comes from the second
    // sender, port 4001. Each call starts again at the first sender and port 4000, so repeated
    // calls with one name all come from one unit.
    for (qsizetype i = 0; i < names.size(); ++i)
        m_app->session->handleDatagram(discoveryAnswer(senders[i % 3], quint16(4000 + i), names[i]));
    // The log grid can lag behind the session; callers read its rows and row count straight after
    // this call.
    m_app->showLoggedRows();
}

void TestContextMenus::copyRow_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("copiedMessage");
    QTest::addColumn<bool>("rightOfTheColumns"); // in the strip beside the message column

    QTest::newRow("plain") << QByteArray("UNIT-1") << "UNIT-1" << false;
    // Left as they are, the tab would start a new cell and the line break a new row where the text
    // is pasted.
    QTest::newRow("tab and line break become spaces") << HOSTILE_NAME << "a,\"b\" c d" << false;
    QTest::newRow("Latin-1") << LATIN1_NAME << "Grüß" << false;
    QTest::newRow("right of the columns") << QByteArray("UNIT-1") << "UNIT-1" << true;
}

void TestContextMenus::copyRow()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, copiedMessage);
    QFETCH(bool, rightOfTheColumns);
    // The row under test lies between two others, so a copy of the wrong neighbour shows.
    logRows({"first", name, "last"});
    GridView &log = *m_app->mainWindow->eventLog;
    QPoint at = log.cellRect(2, 1).center();
    // cellRect() takes the column first. Five pixels past the right edge of the message column,
    // the last of the four, the point is still level with row 1 and must count as that row.
    if (rightOfTheColumns)
        at.setX(log.cellRect(3, 1).right() + 5);
    QVERIFY(log.viewport()->rect().contains(at));

    QMenu *menu = rightClick(log, at);
    QVERIFY(menu);
    QVERIFY(action("copyLogRowAction")->isEnabled());
    action("copyLogRowAction")->trigger();

    // The time, address and port are taken from the grid, but the message is replaced because its
    // copied form can differ. A single copied row has no line end.
    QStringList expected = m_app->logRow(1);
    expected.last() = copiedMessage;
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join(u'\t'));
}

void TestContextMenus::copyRowIsDisabledOffTheRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<Spot>("spot");

    QTest::newRow("the trailing empty row") << 3 << Spot::TrailingEmptyRow;
    QTest::newRow("below the rows") << 3 << Spot::BelowTheRows;
    QTest::newRow("an empty log") << 0 << Spot::TrailingEmptyRow;
}

void TestContextMenus::copyRowIsDisabledOffTheRows()
{
    QFETCH(int, rows);
    QFETCH(Spot, spot);
    for (int i = 0; i < rows; ++i)
        logRows({"UNIT"});
    GridView &log = *m_app->mainWindow->eventLog;

    // Neither spot in this test's data uses the row, so the 0 has no effect.
    QMenu *menu = rightClick(log, spotIn(log, spot, 0));
    QVERIFY(menu);
    QVERIFY(!action("copyLogRowAction")->isEnabled());
    // The actions for the whole log do not depend on the point clicked and stay enabled even when
    // the log is empty.
    QVERIFY(action("copyLogAction")->isEnabled());
    QVERIFY(action("saveLogCsvAction")->isEnabled());
    // Triggered although disabled, to show that it leaves the clipboard as init() filled it.
    action("copyLogRowAction")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestContextMenus::keyboardMenuActsOnTheCurrentRow()
{
    logRows({"first", "second", "third"});
    GridView &log = *m_app->mainWindow->eventLog;
    log.setFocus();
    selectCells(log, 0, 2, 0, 2);
    // The position given is the viewport's corner, not the third row, so a menu that went by the
    // position instead of the current row would copy the wrong line.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), log.viewport()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(log.viewport(), &event);
    auto *menu = log.findChild<QMenu *>(QStringLiteral("eventLogMenu"));
    QTRY_VERIFY(menu->isVisible());
    action("copyLogRowAction")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), gridRowText(2));
}

void TestContextMenus::copyAllHasHeaderAndEveryRow()
{
    logRows({"UNIT-1", HOSTILE_NAME, FORMULA_NAME, LATIN1_NAME});
    GridView &log = *m_app->mainWindow->eventLog;
    QVERIFY(rightClick(log, log.cellRect(0, 0).center()));
    action("copyLogAction")->trigger();

    // As the grid shows the rows, but guarded: tab and line break as
    // spaces, a formula's start behind an apostrophe.
    const QStringList messages{"UNIT-1", "a,\"b\" c d", "'=1+2", "Grüß"};
    QString expected = LOG_HEADER;
    for (int row = 0; row < messages.size(); ++row) {
        QStringList cells = m_app->logRow(row);
        cells.last() = messages[row];
        // Here every line ends in a line break, the last one too, unlike the copy of selected
        // rows.
        expected += cells.join(u'\t') + u'\n';
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void TestContextMenus::ctrlCCopiesAllOnlyFromTheLog()
{
    logRows({"UNIT-1", "UNIT-2"});
    MainWindow &form = *m_app->mainWindow;
    form.activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this wait the
    // focus checks below could fail.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.unitList->setFocus();
    QTRY_VERIFY(form.unitList->hasFocus());
    QTest::keyClick(form.unitList, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    form.eventLog->setFocus();
    QTRY_VERIFY(form.eventLog->hasFocus());
    QTest::keyClick(form.eventLog, Qt::Key_C, Qt::ControlModifier);
    // No cells were selected, so Ctrl+C takes the whole log with its header; with a selection it
    // takes just those rows, as selectedRowsAreCopied() shows.
    QCOMPARE(QGuiApplication::clipboard()->text(), LOG_HEADER + gridRowText(0) + u'\n' + gridRowText(1) + u'\n');
}

void TestContextMenus::selectedRowsAreCopied_data()
{
    QTest::addColumn<QRect>("cells"); // selected, in cells
    QTest::addColumn<bool>("byMenu"); // "Copy row" at row 0; otherwise Ctrl+C
    QTest::addColumn<QList<int>>("rows");

    // The rectangles are column, row, width and height: QRect(1, 2, 1, 1) is the one cell in
    // column 1 of row 2.
    QTest::newRow("Ctrl+C, one cell: its row") << QRect(1, 2, 1, 1) << false << QList<int>{2};
    QTest::newRow("Ctrl+C, a range over two rows") << QRect(0, 1, 4, 2) << false << QList<int>{1, 2};
    // Covers rows 2 and 3. Three rows are logged, so row 3 is the trailing empty one and must add
    // no line.
    QTest::newRow("Ctrl+C, down to the empty row: the rows only") << QRect(2, 2, 1, 2) << false << QList<int>{2};
    QTest::newRow("Copy row: the selection, not the row pointed at") << QRect(0, 1, 2, 2) << true << QList<int>{1, 2};
}

void TestContextMenus::selectedRowsAreCopied()
{
    QFETCH(QRect, cells);
    QFETCH(bool, byMenu);
    QFETCH(QList<int>, rows);
    logRows({"first", "second", FORMULA_NAME});
    MainWindow &form = *m_app->mainWindow;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.eventLog->setFocus();
    QTRY_VERIFY(form.eventLog->hasFocus());
    // QRect's right() and bottom() are the last cells inside it, so QRect(0, 1, 4, 2) selects
    // columns 0 to 3 of rows 1 and 2.
    selectCells(*form.eventLog, cells.left(), cells.top(), cells.right(), cells.bottom());
    if (byMenu) {
        // Row 0 lies outside the selection, and the right click must not move the selection there.
        QVERIFY(rightClick(*form.eventLog, form.eventLog->cellRect(1, 0).center()));
        action("copyLogRowAction")->trigger();
    } else {
        QTest::keyClick(form.eventLog, Qt::Key_C, Qt::ControlModifier);
    }
    // Guarded as every copy of the log: the formula starts with an apostrophe.
    QStringList lines;
    for (const int row : rows)
        lines << core::tabSeparatedRow(m_app->session->eventLog().at(std::size_t(row)), core::localeTimeSeparator());
    // Selected rows are copied without the header and without a line break after the last one.
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(u'\n'));
    // The expected lines come from tabSeparatedRow() itself, so the apostrophe is also checked as
    // literal text.
    if (rows.contains(2))
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("'=1+2")));
}

void TestContextMenus::newRowKeepsTheSelectionWhileTheLogHasTheFocus()
{
    logRows({"first", "second"});
    MainWindow &form = *m_app->mainWindow;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.eventLog->setFocus();
    QTRY_VERIFY(form.eventLog->hasFocus());
    selectCells(*form.eventLog, 0, 1, 3, 1);
    // The new row takes index 2, where the trailing empty row was, so the selected row 1 keeps its
    // place.
    logRows({"third"});
    QCOMPARE(form.eventLog->rowCount(), 4);
    QCOMPARE(selectedCells(*form.eventLog), QRect(0, 1, 4, 1));
    QCOMPARE(form.eventLog->currentIndex().row(), 1);
}

void TestContextMenus::saveAsCsvReadsBack()
{
    // Besides the equals sign, a leading minus, plus or at sign can start a formula in a
    // spreadsheet, so these names must be guarded as well.
    logRows({"UNIT-1", HOSTILE_NAME, FORMULA_NAME, LATIN1_NAME, "-5", "+5", "@A1"});
    m_savePath = m_folder->filePath(QStringLiteral("log.csv"));
    GridView &log = *m_app->mainWindow->eventLog;
    QVERIFY(rightClick(log, log.cellRect(0, 0).center()));
    action("saveLogCsvAction")->trigger();
    QCOMPARE(m_askedSuggestions.size(), 1);
    QVERIFY2(m_askedSuggestions[0].endsWith(QStringLiteral(".csv")), qPrintable(m_askedSuggestions[0]));
    QVERIFY(m_app->boxTexts.isEmpty());

    QFile file(m_savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QStringList> records;
    QVERIFY_THROWS_NO_EXCEPTION(records = readCsv(QString::fromUtf8(file.readAll())));
    const QStringList messages{"UNIT-1", "a,\"b\" c d", "'=1+2", "Grüß", "'-5", "'+5", "'@A1"};
    // Seven messages and the header make eight records, so the line break in the second name must
    // not have split its record.
    QCOMPARE(records.size(), messages.size() + 1);
    QCOMPARE(records[0], CSV_HEADER);
    const core::EventLog &events = m_app->session->eventLog();
    for (int row = 0; row < messages.size(); ++row) {
        const QStringList &record = records[row + 1];
        QVERIFY2(ISO_DATE_TIME.match(record[0]).hasMatch(), qPrintable(record[0]));
        // Compared as instants in milliseconds, so the result does not hang on the time zone the
        // test runs in.
        QCOMPARE(QDateTime::fromString(record[0], Qt::ISODateWithMs).toMSecsSinceEpoch(),
                 events.at(std::size_t(row)).timeMs);
        // The time is left out because the file writes it in ISO form; the address and port must
        // match the grid and the message its guarded form.
        QCOMPARE(record.mid(1), (QStringList{m_app->logRow(row)[1], m_app->logRow(row)[2], messages[row]}));
    }
}

void TestContextMenus::cancelledSaveWritesNothing()
{
    logRows({"UNIT-1"});
    m_savePath.clear();
    action("saveLogCsvAction")->trigger();
    QCOMPARE(m_askedSuggestions.size(), 1);
    QVERIFY(QDir(m_folder->path()).isEmpty());
    QVERIFY(m_app->boxTexts.isEmpty());
}

void TestContextMenus::failedSaveShowsTheError()
{
    logRows({"UNIT-1"});
    // The parent folder does not exist, so the file cannot be created there.
    m_savePath = m_folder->filePath(QStringLiteral("no such folder/log.csv"));
    action("saveLogCsvAction")->trigger();
    QCOMPARE(m_app->boxTexts.size(), 1);
    QVERIFY2(m_app->boxTexts[0].contains(m_savePath), qPrintable(m_app->boxTexts[0]));
    QVERIFY(!QFile::exists(m_savePath));
}

void TestContextMenus::droppedMessagesShowInTheLogMenu()
{
    GridView &log = *m_app->mainWindow->eventLog;
    QMenu *menu = rightClick(log, log.cellRect(0, 0).center());
    QVERIFY(menu);
    QVERIFY(!action("droppedMessagesAction")->isVisible());
    // Closed so that the next rightClick() waits for a newly opened menu and does not find this
    // one still visible.
    menu->close();

    // A listener that holds nothing drops every datagram it reads.
    core::ListeningEndpoint &listener = m_app->session->listeningEndpoint();
    listener.setQueueLimit(0);
    const UdpPeer unit("127.0.0.5", 4000);
    // Sent through a real socket, because the drop happens in the listener's queue, which
    // handleDatagram() bypasses.
    for (int i = 0; i < 3; ++i)
        unit.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("7B C8 7D 55"));
    QTRY_COMPARE(listener.droppedCount(), std::size_t(3));

    QVERIFY(rightClick(log, log.cellRect(0, 0).center()));
    QAction *dropped = action("droppedMessagesAction");
    QVERIFY(dropped->isVisible());
    // The entry only informs, so it is shown but cannot be chosen.
    QVERIFY(!dropped->isEnabled());
    QCOMPARE(dropped->text(), QStringLiteral("3 messages dropped"));
}

void TestContextMenus::countsPastTheBoundsShowInTheMenus()
{
    // A session that keeps one block of log rows and two units.
    m_app.reset();
    m_app = std::make_unique<AppFixture>(core::SessionKeeping{.logBlockLimit = 1, .unitLimit = 2});
    MainWindow &form = *m_app->mainWindow;
    core::UnitSession &session = *m_app->session;
    // With room for two units, the third sender is turned away and makes the count of 1 checked
    // below.
    for (const char *sender : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        session.handleDatagram(discoveryAnswer(sender, 4000, "U"));
    // Three rows are logged already, so starting at 3 brings the total to one more than a block
    // holds. The full block is then discarded whole, leaving one row and the empty one. The port
    // is the counter, so the row left shows ROWS_PER_BLOCK as its port.
    for (std::size_t i = 3; i <= core::EventLog::ROWS_PER_BLOCK; ++i)
        session.handleDatagram(receivedFrom("10.0.0.9", quint16(i), "7B 01 7D 01"));
    QTRY_COMPARE(form.eventLog->rowCount(), 2);
    QCOMPARE(m_app->logRow(0).mid(1), (QStringList{"10.0.0.9", QString::number(core::EventLog::ROWS_PER_BLOCK), ""}));

    QMenu *logMenu = rightClick(*form.eventLog, form.eventLog->cellRect(0, 0).center());
    QVERIFY(logMenu);
    QAction *discarded = action("discardedRowsAction");
    QVERIFY(discarded->isVisible());
    QVERIFY(!discarded->isEnabled());
    QCOMPARE(discarded->text(), QStringLiteral("%1 old log rows discarded").arg(core::EventLog::ROWS_PER_BLOCK));
    // Discarded rows were logged once and dropped messages never were, so one count must not show
    // as the other.
    QVERIFY(!action("droppedMessagesAction")->isVisible());
    logMenu->close();
    QMenu *unitMenu = rightClick(*form.unitList, form.unitList->cellRect(0, 0).center());
    QVERIFY(unitMenu);
    QAction *unlisted = action("unlistedUnitsAction");
    QVERIFY(unlisted->isVisible());
    QVERIFY(!unlisted->isEnabled());
    QCOMPARE(unlisted->text(), QStringLiteral("1 answer from a unit not listed (the list holds 2)"));
    unitMenu->close();

    // "clear Log" forgets the discarded rows, a new discovery the units
    // turned away.
    QTest::mouseClick(form.clearLogButton, Qt::LeftButton);
    logMenu = rightClick(*form.eventLog, form.eventLog->cellRect(0, 0).center());
    QVERIFY(logMenu);
    // The same QAction as before is checked, so the menu must keep its actions between openings
    // rather than make new ones.
    QVERIFY(!discarded->isVisible());
    logMenu->close();
    QTest::mouseClick(form.broadcastButton, Qt::LeftButton);
    // An error box here would mean that the broadcast failed, and the check below would then not
    // be about a new discovery.
    QVERIFY(m_app->boxTexts.isEmpty());
    QVERIFY(rightClick(*form.unitList, form.unitList->cellRect(0, 0).center()));
    QVERIFY(!unlisted->isVisible());
}

void TestContextMenus::copyAddress_data()
{
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<QString>("address"); // empty: disabled, and nothing picked

    QTest::newRow("on a unit") << Spot::Row << "192.168.1.20";
    QTest::newRow("the trailing empty row") << Spot::TrailingEmptyRow << "";
    QTest::newRow("below the units") << Spot::BelowTheRows << "";
}

void TestContextMenus::copyAddress()
{
    QFETCH(Spot, spot);
    QFETCH(QString, address);
    logRows({"U1", "U2", "U3"});
    MainWindow &form = *m_app->mainWindow;

    // Row 1 is the second unit logged, which logRows() gives the address expected in the first
    // data row.
    QVERIFY(rightClick(*form.unitList, spotIn(*form.unitList, spot, 1)));
    QAction *copy = action("copyUnitAddressAction");
    QCOMPARE(copy->isEnabled(), !address.isEmpty());
    // The right click picks the unit as it always has.
    QCOMPARE(form.setupUnitButton->isEnabled(), !address.isEmpty());
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), address.isEmpty() ? QStringLiteral("before") : address);
}

QTEST_MAIN(TestContextMenus)
#include "tst_contextmenus.moc"
