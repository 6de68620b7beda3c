/*
 * Scrolls a grid of 100 rows by wheel, scroll bar, keys and mouse drag, and by changes to its size
 * or row count, then checks what is in view. Qt Test calls init() before each test function and
 * data row, so a case starts on a fresh, shown grid with ten rows in view and nothing selected. It
 * sets its starting state, sends input, lets queued events run through settle() and compares the
 * top row, the selection or the scroll bar with numbers that rest on that page of ten.
 */
#include "ui/widgets/TextGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using ui::GridRect;
using ui::NO_SELECTION;
using ui::TextGrid;

namespace {

constexpr int COLUMNS = 4;
constexpr int COL_WIDTH = 80;
// The key cases write the last row, 99, and the greatest top row, 100 - 10 = 90, as plain numbers,
// so they must change with this count.
constexpr int ROWS = 100;
// 10 whole rows of cells: 160 pixels inside a 1-pixel frame, no horizontal bar.
constexpr int GRID_HEIGHT = 162;
constexpr int VISIBLE_ROWS = 10;

} // namespace

class TestGridScrolling final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_grid.reset(); }

    void wheel_data();
    void wheel();
    void scrollBarMovesTheRows();
    void keys_data();
    void keys();
    void draggingPastTheBottomScrolls();
    void keyboardShowsAColumnScrolledAway();
    void growingTallerLeavesNoBlankSpace();
    void shrinkingTheRowCountKeepsAFullPage();

private:
    // Runs the events already queued, so that a layout or repaint the grid may have posted is done
    // before its state is read.
    void settle() { QApplication::processEvents(); }

    std::unique_ptr<TextGrid> m_grid;
};

void TestGridScrolling::init()
{
    m_grid = std::make_unique<TextGrid>(COLUMNS, ROWS, 0);
    for (int col = 0; col < COLUMNS; ++col)
        m_grid->setColumnWidth(col, COL_WIDTH);
    m_grid->resize(COLUMNS * COL_WIDTH + 40, GRID_HEIGHT);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_grid->setSelection(NO_SELECTION);
    settle();
    // A failure here makes Qt Test skip the test function, whose numbers would mean nothing with
    // another page height.
    QCOMPARE(m_grid->visibleRowCount(), VISIBLE_ROWS);
}

void TestGridScrolling::wheel_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("notches"); // positive: away from the user, down the list
    QTest::addColumn<int>("topRow");

    // The platform sets the lines per notch: with 3, two notches end at row 6, and one notch up
    // from 50 ends at 47.
    const int step = QApplication::wheelScrollLines();
    QTest::newRow("one notch down") << 0 << 1 << step;
    QTest::newRow("two notches down") << 0 << 2 << 2 * step;
    QTest::newRow("one notch up") << 50 << -1 << 50 - step;
    QTest::newRow("up at the top stays") << 0 << -1 << 0;
    QTest::newRow("down at the end stays") << ROWS - VISIBLE_ROWS << 1 << ROWS - VISIBLE_ROWS;
}

void TestGridScrolling::wheel()
{
    QFETCH(int, startRow);
    QFETCH(int, notches);
    m_grid->setTopRow(startRow);
    settle();
    const QPoint at(20, 20);
    for (int i = 0; i < std::abs(notches); ++i) {
        // A delta of 120 is one notch of a common wheel, in eighths of a degree; the negative one
        // scrolls down. The pixel delta stays null, so the angle alone counts.
        QWheelEvent event(at, m_grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_grid->viewport(), &event);
    }
    settle();
    QTEST(m_grid->topRow(), "topRow");
    // The cells follow: row topRow is the one at the top of the viewport.
    QTEST(m_grid->cellAt(QPoint(5, 5)).row, "topRow");
}

void TestGridScrolling::scrollBarMovesTheRows()
{
    QScrollBar *bar = m_grid->verticalScrollBar();
    // The bar counts rows, not pixels: its greatest value is the top row of the last page, 90.
    QCOMPARE(bar->maximum(), ROWS - VISIBLE_ROWS);
    QCOMPARE(bar->pageStep(), VISIBLE_ROWS);
    bar->setValue(42);
    QCOMPARE(m_grid->topRow(), 42);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(m_grid->topRow(), 42 + VISIBLE_ROWS);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(m_grid->topRow(), ROWS - VISIBLE_ROWS);
    // And the bar follows the grid when the program scrolls it.
    m_grid->setTopRow(7);
    settle();
    QCOMPARE(bar->value(), 7);
}

void TestGridScrolling::keys_data()
{
    QTest::addColumn<GridRect>("selection"); // the current cell is its top left
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<GridRect>("newSelection");
    QTest::addColumn<int>("newTopRow");

    const int none = Qt::NoModifier;
    // A rectangle of one cell, given as left, top, right, bottom with the far ends included.
    auto cellAt = [](int col, int row) { return GridRect{col, row, col, row}; };
    QTest::newRow("first key without a current cell: top visible row, no jump")
        << NO_SELECTION << 40 << int(Qt::Key_Down) << none << cellAt(0, 40) << 40;
    QTest::newRow("down") << cellAt(1, 5) << 0 << int(Qt::Key_Down) << none << cellAt(1, 6) << 0;
    // Top row 0 shows rows 0 to 9, so row 10 needs top row 1.
    QTest::newRow("down from the last visible row scrolls one row")
        << cellAt(0, 9) << 0 << int(Qt::Key_Down) << none << cellAt(0, 10) << 1;
    QTest::newRow("up from the top visible row scrolls one row")
        << cellAt(0, 30) << 30 << int(Qt::Key_Up) << none << cellAt(0, 29) << 29;
    QTest::newRow("up at row 0 stays") << cellAt(0, 0) << 0 << int(Qt::Key_Up) << none << cellAt(0, 0) << 0;
    QTest::newRow("right at the last column stays")
        << cellAt(3, 2) << 0 << int(Qt::Key_Right) << none << cellAt(3, 2) << 0;
    QTest::newRow("page down moves the view with the cell")
        << cellAt(0, 3) << 0 << int(Qt::Key_PageDown) << none << cellAt(0, 13) << 10;
    // The cell goes to 12 - 10 = 2; the top row would be 8 - 10 = -2 and stops at 0.
    QTest::newRow("page up near the top") << cellAt(0, 12) << 8 << int(Qt::Key_PageUp) << none << cellAt(0, 2) << 0;
    // Row 95 + 10 = 105 stops at 99; the top row is at its limit of 90 already.
    QTest::newRow("page down near the end")
        << cellAt(0, 95) << 90 << int(Qt::Key_PageDown) << none << cellAt(0, 99) << 90;
    QTest::newRow("end: the last row") << cellAt(2, 3) << 0 << int(Qt::Key_End) << none << cellAt(2, 99) << 90;
    QTest::newRow("home: the first row") << cellAt(2, 60) << 55 << int(Qt::Key_Home) << none << cellAt(2, 0) << 0;
    QTest::newRow("shift extends the selection")
        << cellAt(1, 4) << 0 << int(Qt::Key_Down) << int(Qt::ShiftModifier) << GridRect{1, 4, 1, 5} << 0;
}

void TestGridScrolling::keys()
{
    QFETCH(GridRect, selection);
    QFETCH(int, topRow);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // Where a case selects a cell, the cell is in view at this top row, so selecting it gives no
    // cause to scroll before the key.
    m_grid->setTopRow(topRow);
    m_grid->setSelection(selection);
    settle();
    QTest::keyClick(m_grid.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    settle();
    QTEST(m_grid->selection(), "newSelection");
    QTEST(m_grid->topRow(), "newTopRow");
    QCOMPARE(m_grid->verticalScrollBar()->value(), m_grid->topRow());
}

void TestGridScrolling::draggingPastTheBottomScrolls()
{
    QWidget *viewport = m_grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 8 * 16 + 8));
    QCOMPARE(m_grid->selection(), (GridRect{0, 8, 0, 8}));
    QMouseEvent below(QEvent::MouseMove, QPointF(10, viewport->height() + 5), viewport->mapToGlobal(QPointF(10, 0)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Each move below the edge scrolls one row and takes the selection along: after three the top
    // row is 3 and the last visible one 3 + 9 = 12.
    for (int i = 0; i < 3; ++i)
        QApplication::sendEvent(viewport, &below);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 1));
    settle();
    QCOMPARE(m_grid->selection(), (GridRect{0, 8, 0, 12}));
    QCOMPARE(m_grid->topRow(), 3);
}

void TestGridScrolling::keyboardShowsAColumnScrolledAway()
{
    // 160 pixels for 320 pixels of columns, so column 3 starts out of sight.
    m_grid->resize(2 * COL_WIDTH, GRID_HEIGHT);
    m_grid->setSelection({0, 0, 0, 0});
    settle();
    QScrollBar *bar = m_grid->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QTest::keyClick(m_grid.get(), Qt::Key_Right);
    QTest::keyClick(m_grid.get(), Qt::Key_Right);
    QTest::keyClick(m_grid.get(), Qt::Key_Right);
    settle();
    const QRect cell = m_grid->cellRect(3, 0);
    QVERIFY(cell.left() >= 0);
    QVERIFY(cell.right() < m_grid->viewport()->width());
    QTest::keyClick(m_grid.get(), Qt::Key_Left, Qt::NoModifier);
    QTest::keyClick(m_grid.get(), Qt::Key_Left, Qt::NoModifier);
    QTest::keyClick(m_grid.get(), Qt::Key_Left, Qt::NoModifier);
    settle();
    QCOMPARE(m_grid->cellRect(0, 0).left(), 0);
}

void TestGridScrolling::growingTallerLeavesNoBlankSpace()
{
    m_grid->setTopRow(ROWS - VISIBLE_ROWS);
    settle();
    // With 15 rows in view, top row 90 would leave five blank ones below row 99, so it falls back
    // to 85.
    m_grid->resize(m_grid->width(), GRID_HEIGHT + 5 * 16);
    settle();
    QCOMPARE(m_grid->topRow(), ROWS - VISIBLE_ROWS - 5);
    QCOMPARE(m_grid->verticalScrollBar()->value(), m_grid->topRow());
}

void TestGridScrolling::shrinkingTheRowCountKeepsAFullPage()
{
    m_grid->setTopRow(ROWS - VISIBLE_ROWS);
    // Top row 90 now lies past the end; 50 - 10 = 40 is the last that still fills the page.
    m_grid->setRowCount(50);
    settle();
    QCOMPARE(m_grid->topRow(), 50 - VISIBLE_ROWS);
    m_grid->setRowCount(1);
    settle();
    QCOMPARE(m_grid->topRow(), 0);
    QCOMPARE(m_grid->verticalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestGridScrolling)
#include "tst_gridscrolling.moc"
