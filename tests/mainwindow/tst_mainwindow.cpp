/*
 * Pins down how the main window looks and how its log grid behaves, against exact pixel values and
 * texts. Each test function, and each data row, gets a new AppFixture from init(), so entries or
 * sizes from one do not reach the next. The tests drive the form through ADD_LOG, resizing and a
 * simulated click, then read the grids back. The log grid keeps a blank row after its last entry,
 * so an expected RowCount is the number of entries plus one.
 */
#include "AppFixture.h"

#include <QLabel>
#include <QPushButton>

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
    TForm1 &form = *m_app->form1;
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    // The two trailing blanks belong to the title and are compared too.
    QCOMPARE(form.windowTitle(), QStringLiteral("PELLAR UDP  "));
    QCOMPARE(form.size(), QSize(708, 328));
    QCOMPARE(form.minimumSize(), QSize(671, 328));
    // QWIDGETSIZE_MAX is Qt's default maximum: the window has no upper limit of its own.
    QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    QTest::newRow("broadcast") << "JvXPButton1" << QRect(8, 3, 113, 46) << "Broadcast for TORVIK";
    QTest::newRow("setup") << "JvXPButton6" << QRect(127, 2, 106, 47) << "Setup Unit";
    QTest::newRow("clear") << "JvXPButton2" << QRect(620, 48, 80, 21) << "clear Log";
    QTest::newRow("unit grid") << "Unit_Grid" << QRect(8, 72, 273, 233) << "";
    QTest::newRow("log grid") << "Log_Grid" << QRect(288, 72, 411, 233) << "";
    // A width of -1 tells controls() to check the position alone; a label's size depends on the
    // font, so it only has to fit its text.
    QTest::newRow("IP") << "Label7" << QRect(16, 56, -1, -1) << "IP";
    QTest::newRow("SRC-Port") << "Label8" << QRect(147, 56, -1, -1) << "SRC-Port";
    QTest::newRow("DST-Port") << "Label9" << QRect(208, 56, -1, -1) << "DST-Port";
    QTest::newRow("Time") << "Label10" << QRect(304, 56, -1, -1) << "Time";
    QTest::newRow("Unit IP") << "Label11" << QRect(371, 56, -1, -1) << "Unit IP";
    QTest::newRow("Port") << "Label14" << QRect(448, 56, -1, -1) << "Port";
    QTest::newRow("Message") << "Label12" << QRect(488, 56, -1, -1) << "Message";
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    auto *widget = m_app->form1->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() > 0)
        QCOMPARE(widget->size(), geometry.size());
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
    TForm1 &form = *m_app->form1;
    QList<QWidget *> chain;
    QWidget *widget = form.Unit_Grid;
    // Follows the focus chain, which is a ring, and skips widgets that cannot take focus. Starting
    // at the unit grid fixes where the ring is cut, so the five stops can be compared in order.
    for (int i = 0; i < 5; ++i, widget = widget->nextInFocusChain()) {
        while (widget->focusPolicy() == Qt::NoFocus)
            widget = widget->nextInFocusChain();
        chain << widget;
    }
    const QList<QWidget *> expected{form.Unit_Grid, form.JvXPButton1, form.JvXPButton2, form.Log_Grid,
                                    form.JvXPButton6};
    QCOMPARE(chain, expected);
}

void TestMainWindow::afterShow()
{
    TForm1 &form = *m_app->form1;
    for (widgets::StringGrid *grid : {form.Unit_Grid, form.Log_Grid}) {
        QCOMPARE(grid->RowCount(), 1);
        QCOMPARE(grid->FixedRows(), 0);
        // All -1, like Row() below, means that no cell is marked, not even in the one blank row.
        QCOMPARE(grid->Selection(), (widgets::GridRect{-1, -1, -1, -1}));
        QCOMPARE(grid->Row(), -1);
    }
    QVERIFY(!form.JvXPButton6->isEnabled());
    QVERIFY(form.JvXPButton1->isEnabled());
    QCOMPARE(form.Log_Grid->ColWidth(3), 196);
}

void TestMainWindow::logScrollRule_data()
{
    QTest::addColumn<int>("gridHeight");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("topRow");

    // The first visible row is the number of entries beyond those that fit: 13 fit at 233 pixels,
    // so 20 entries give 20 - 13 = 7; at 400 pixels, 25 give 25 - 24 = 1.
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
    TForm1 &form = *m_app->form1;
    // The log grid takes up the whole change in form height, so the form grows by the difference:
    // 328 + 400 - 233 = 495 for the 400-pixel rows. The next line confirms it before entries are
    // added.
    form.resize(form.width(), form.height() + gridHeight - form.Log_Grid->height());
    QCOMPARE(form.Log_Grid->height(), gridHeight);
    for (int i = 0; i < entries; ++i)
        form.ADD_LOG(QStringLiteral("10.0.0.%1").arg(i), QString(), QString());
    QCOMPARE(form.Log_Grid->RowCount(), entries + 1);
    QTEST(form.Log_Grid->TopRow(), "topRow");
    QCOMPARE(form.Log_Grid->Selection(), (widgets::GridRect{-1, -1, -1, -1}));
}

void TestMainWindow::logRowContents()
{
    TForm1 &form = *m_app->form1;
    form.ADD_LOG(QStringLiteral("10.0.0.5"), QStringLiteral("4000"), QStringLiteral("UNIT-1"));
    QCOMPARE(form.Log_Grid->RowCount(), 2);
    const QStringList row = m_app->logRow(0);
    // The time comes from the clock, so only its shape is checked: three pairs of digits with any
    // non-digit between them, as in 12:34:56.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d\\d$")).match(row[0]).hasMatch(),
             qPrintable(row[0]));
    QCOMPARE(row.mid(1), (QStringList{"10.0.0.5", "4000", "UNIT-1"}));
    QCOMPARE(m_app->logRow(1), (QStringList{"", "", "", ""}));
}

void TestMainWindow::clearLog()
{
    TForm1 &form = *m_app->form1;
    for (int i = 0; i < 30; ++i)
        form.ADD_LOG(QStringLiteral("10.0.0.%1").arg(i), QStringLiteral("1"), QStringLiteral("old"));
    QTest::mouseClick(form.JvXPButton2, Qt::LeftButton);
    QCOMPARE(form.Log_Grid->RowCount(), 1);
    QCOMPARE(m_app->logRow(0), (QStringList{"", "", "", ""}));
    form.ADD_LOG(QStringLiteral("10.0.0.99"), QString(), QStringLiteral("new"));
    // Growing the grid uncovers the rows that clearing took away. Had clearing lowered only the
    // row count, "old" would show up again in rows 1 to 29.
    form.Log_Grid->setRowCount(31);
    QCOMPARE(m_app->logRow(0).mid(1), (QStringList{"10.0.0.99", "", "new"}));
    for (int row = 1; row < 31; ++row)
        QCOMPARE(m_app->logRow(row), (QStringList{"", "", "", ""}));
}

void TestMainWindow::resizeGoesToTheMessageColumn()
{
    TForm1 &form = *m_app->form1;
    // The extra 100 pixels go to the log grid (411 to 511), and within it to column 3 (196 to
    // 296). The clear button moves along with the right edge, from x 620 to 720.
    form.resize(form.width() + 100, form.height());
    QCOMPARE(form.Log_Grid->width(), 511);
    QCOMPARE(form.Log_Grid->ColWidth(3), 296);
    QCOMPARE(form.Log_Grid->ColWidth(0), 57);
    QCOMPARE(form.Log_Grid->ColWidth(1), 85);
    QCOMPARE(form.Log_Grid->ColWidth(2), 53);
    QCOMPARE(form.Unit_Grid->width(), 273);
    QCOMPARE(form.JvXPButton2->pos(), QPoint(720, 48));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
