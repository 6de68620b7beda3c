/*
 * Checks the main window's layout, its state once shown, and how the event log fills, scrolls,
 * clears and takes up extra width. Every run gets its own window and session, so no row carries
 * over. Datagrams go straight into the session through handleDatagram(), without a socket; the
 * grid may catch up later, so tests wait for its row count or call showLoggedRows() before reading
 * cells. A grid has one empty row behind its entries, which makes its row count one higher than
 * the number of entries.
 */
#include "AppFixture.h"
#include "TestDatagrams.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using ui::MainWindow;

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void window();
    void controls_data();
    void controls();
    void tabOrder();
    void afterShow();
    void logScrollRule_data();
    void logScrollRule();
    void logRowContents();
    void clearLog();
    void resizeGoesToTheMessageColumn();

private:
    std::unique_ptr<AppFixture> m_app;
};

void TestMainWindow::window()
{
    MainWindow &form = *m_app->mainWindow;
    QCOMPARE(form.objectName(), QStringLiteral("mainWindow"));
    // The two spaces at the end belong to the title.
    QCOMPARE(form.windowTitle(), QStringLiteral("PELLAR UDP  "));
    QCOMPARE(form.size(), QSize(708, 328));
    // The smallest height is also the starting height, so the window can only grow taller, while
    // it can become 37 pixels narrower.
    QCOMPARE(form.minimumSize(), QSize(671, 328));
    QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    QTest::newRow("broadcast") << "broadcastButton" << QRect(8, 3, 113, 46) << "Broadcast for TORVIK";
    QTest::newRow("setup") << "setupUnitButton" << QRect(127, 2, 106, 47) << "Setup Unit";
    QTest::newRow("clear") << "clearLogButton" << QRect(620, 48, 80, 21) << "clear Log";
    QTest::newRow("unit grid") << "unitList" << QRect(8, 72, 273, 233) << "";
    QTest::newRow("log grid") << "eventLog" << QRect(288, 72, 411, 233) << "";
    // A size of -1 means that only the position is compared, because a caption's size follows its
    // font. topLeft() still gives 16, 56.
    QTest::newRow("IP") << "ipCaption" << QRect(16, 56, -1, -1) << "IP";
    QTest::newRow("SRC-Port") << "sourcePortCaption" << QRect(147, 56, -1, -1) << "SRC-Port";
    QTest::newRow("DST-Port") << "destinationPortCaption" << QRect(208, 56, -1, -1) << "DST-Port";
    QTest::newRow("Time") << "timeCaption" << QRect(304, 56, -1, -1) << "Time";
    QTest::newRow("Unit IP") << "unitIpCaption" << QRect(371, 56, -1, -1) << "Unit IP";
    QTest::newRow("Port") << "portCaption" << QRect(448, 56, -1, -1) << "Port";
    QTest::newRow("Message") << "messageCaption" << QRect(488, 56, -1, -1) << "Message";
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    auto *widget = m_app->mainWindow->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() > 0)
        QCOMPARE(widget->size(), geometry.size());
    // The kind of widget decides what is checked: buttons and labels have their text compared,
    // while the two grids match neither cast and their empty caption goes unused.
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), caption);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), caption);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 11);
        // Fits its text.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
    }
}

void TestMainWindow::tabOrder()
{
    MainWindow &form = *m_app->mainWindow;
    QList<QWidget *> chain;
    // The chain starts at the unit list and takes five stops. Disabled widgets are not skipped, so
    // setupUnitButton is found although it starts out disabled.
    QWidget *widget = form.unitList;
    for (int i = 0; i < 5; ++i, widget = widget->nextInFocusChain()) {
        // As Tab does: the link over a silent discovery's list stays hidden here.
        while (widget->focusPolicy() == Qt::NoFocus || widget->isHidden())
            widget = widget->nextInFocusChain();
        chain << widget;
    }
    const QList<QWidget *> expected{form.unitList, form.broadcastButton, form.clearLogButton, form.eventLog,
                                    form.setupUnitButton};
    QCOMPARE(chain, expected);
}

void TestMainWindow::afterShow()
{
    MainWindow &form = *m_app->mainWindow;
    for (ui::GridView *grid : {form.unitList, form.eventLog}) {
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(grid->selectsNothing());
    }
    QVERIFY(!form.setupUnitButton->isEnabled());
    QVERIFY(form.broadcastButton->isEnabled());
    // The other three columns take 57 + 85 + 53 = 195 pixels, so together the columns fill 391 of
    // the grid's 411.
    QCOMPARE(form.eventLog->columnWidth(3), 196);
}

void TestMainWindow::logScrollRule_data()
{
    QTest::addColumn<int>("gridHeight");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("topRow");

    // At 233 pixels 13 entries fit, and beyond that the first visible row is the number of entries
    // minus 13: 20 - 13 = 7. At 400 pixels 24 takes the place of 13.
    QTest::newRow("13 entries fit") << 233 << 13 << 0;
    QTest::newRow("the 14th scrolls one row") << 233 << 14 << 1;
    QTest::newRow("the 20th: first visible row 7") << 233 << 20 << 7;
    QTest::newRow("400 pixels high: 24 fit") << 400 << 24 << 0;
    QTest::newRow("400 pixels high: the 25th scrolls") << 400 << 25 << 1;
}

void TestMainWindow::logScrollRule()
{
    QFETCH(int, gridHeight);
    QFETCH(int, entries);
    MainWindow &form = *m_app->mainWindow;
    // The grid's height follows the window's pixel by pixel: for 400 the window grows by 400 - 233
    // = 167. For 233 nothing changes.
    form.resize(form.width(), form.height() + gridHeight - form.eventLog->height());
    QCOMPARE(form.eventLog->height(), gridHeight);
    for (int i = 0; i < entries; ++i)
        m_app->session->handleDatagram(receivedFrom("10.0.0.1", 4000, "7B"));
    QTRY_COMPARE(form.eventLog->rowCount(), entries + 1);
    QFETCH(int, topRow);
    // The row at the viewport's top edge is the first visible one. Scrolling may come after the
    // row count changes, so this waits too.
    QTRY_COMPARE(form.eventLog->rowAt(0), topRow);
    QVERIFY(form.eventLog->selectsNothing());
}

void TestMainWindow::logRowContents()
{
    MainWindow &form = *m_app->mainWindow;
    m_app->session->handleDatagram(receivedFrom("10.0.0.5", 4000, "7B C8 7D 55 4E 49 54 2D 31"));
    QTRY_COMPARE(form.eventLog->rowCount(), 2);
    const QStringList row = m_app->logRow(0);
    // Any single character that is no digit may separate the parts, since the separator depends on
    // the locale: 13:45:07 and 13.45.07 both match.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d\\d$")).match(row[0]).hasMatch(),
             qPrintable(row[0]));
    // The bytes from 55 on are ASCII for "UNIT-1"; the three before them do not show in the
    // message.
    QCOMPARE(row.mid(1), (QStringList{"10.0.0.5", "4000", "UNIT-1"}));
    QCOMPARE(m_app->logRow(1), (QStringList{"", "", "", ""}));
}

void TestMainWindow::clearLog()
{
    MainWindow &form = *m_app->mainWindow;
    // More entries than the 13 that fit, so the log is scrolled down when it is cleared and the
    // next entry must still land in row 0.
    for (int i = 0; i < 30; ++i)
        m_app->session->handleDatagram(receivedFrom("10.0.0.1", 1, "7B C8 7D 6F 6C 64"));
    m_app->showLoggedRows();
    QTest::mouseClick(form.clearLogButton, Qt::LeftButton);
    // Compared without waiting: the click itself has to empty the grid, unlike new entries, which
    // may show later.
    QCOMPARE(form.eventLog->rowCount(), 1);
    QCOMPARE(m_app->logRow(0), (QStringList{"", "", "", ""}));
    m_app->session->handleDatagram(receivedFrom("10.0.0.99", 4000, "7B C8 7D 6E 65 77"));
    QTRY_COMPARE(form.eventLog->rowCount(), 2);
    QCOMPARE(m_app->logRow(0).mid(1), (QStringList{"10.0.0.99", "4000", "new"}));
    QCOMPARE(m_app->logRow(1), (QStringList{"", "", "", ""}));
}

void TestMainWindow::resizeGoesToTheMessageColumn()
{
    MainWindow &form = *m_app->mainWindow;
    // All 100 pixels go to the log: the grid grows from 411 to 511 and its message column from 196
    // to 296. The other columns and the unit list keep their widths, and the clear button moves
    // from 620 to 720 with the right edge.
    form.resize(form.width() + 100, form.height());
    QCOMPARE(form.eventLog->width(), 511);
    QCOMPARE(form.eventLog->columnWidth(3), 296);
    QCOMPARE(form.eventLog->columnWidth(0), 57);
    QCOMPARE(form.eventLog->columnWidth(1), 85);
    QCOMPARE(form.eventLog->columnWidth(2), 53);
    QCOMPARE(form.unitList->width(), 273);
    QCOMPARE(form.clearLogButton->pos(), QPoint(720, 48));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
