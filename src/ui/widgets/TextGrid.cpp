/*
 * Paints a scrollable table of text cells and turns mouse and keyboard input into a current cell
 * and a rectangular selection. State such as m_topRow and m_selection changes at once, while the
 * scroll bars and the repaint follow in sync, which scheduleSync queues on the event loop. Clicks,
 * drags and navigation keys meet in moveCurrent, which rebuilds the selection from the anchor and
 * has scrollToShow bring the cell into view. Painting goes from paintEvent through paintRow to
 * paintCell, which fetches its text through cell() and lends the canvas to the cell painter.
 */
#include "ui/widgets/TextGrid.h"

#include "ui/widgets/Canvas.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace ui {
namespace {
constexpr int DEFAULT_COL_WIDTH = 64;
// Text is drawn this far right of and below the cell's top-left corner.
constexpr int TEXT_INSET = 2;
} // namespace

TextGrid::TextGrid(int columns, int rows, int fixedRows, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_rowCount(rows)
    , m_colWidths(std::size_t(columns), DEFAULT_COL_WIDTH)
    , m_fixedRows(fixedRows)
    , m_topRow(fixedRows)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the dirty area itself, so a background filled by Qt beforehand would be
    // wasted.
    viewport()->setAutoFillBackground(false);
    // The bar counts from the first row below the fixed ones: with one fixed row, value 4 means
    // top row 5. The slot must stay out while sync runs, because setRange may clamp the old value
    // and report it, which would overwrite m_topRow before setValue passes it on.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing)
            m_topRow = m_fixedRows + value;
    });
    scheduleSync();
}

void TextGrid::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    // Leaves at least one row to scroll while there are rows: with 2 fixed rows, a count of 2
    // keeps 1 fixed and a count of 0 keeps none. A larger count later does not raise the fixed
    // rows again.
    if (rows <= m_fixedRows)
        m_fixedRows = std::max(rows - 1, 0);
    m_rowCount = rows;
    // Comes after both counts are updated, since maxTopRow reads them. Its result is at least
    // m_fixedRows, as std::clamp needs bounds in order.
    m_topRow = std::clamp(m_topRow, m_fixedRows, maxTopRow());
    if (m_currentRow >= rows)
        setSelection(NO_SELECTION);
    scheduleSync();
}

void TextGrid::setTexts(const GridTexts *texts)
{
    // Only the pointer is kept, so the texts must outlive their use here; with null, cell()
    // returns empty strings.
    m_texts = texts;
    scheduleSync();
}

QString TextGrid::cell(int col, int row) const
{
    if (!m_texts || col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return {};
    return m_texts->text(col, row);
}

int TextGrid::columnWidth(int col) const
{
    return col >= 0 && col < columnCount() ? m_colWidths[std::size_t(col)] : 0;
}

void TextGrid::setColumnWidth(int col, int width)
{
    if (col < 0 || col >= columnCount())
        return;
    m_colWidths[std::size_t(col)] = width;
    scheduleSync();
}

// The rectangle's left and top become both the current cell and the anchor, so a later Shift move
// extends from there. The view does not scroll to it.
void TextGrid::setSelection(const GridRect &selection)
{
    m_selection = selection;
    m_currentCol = selection.left;
    m_currentRow = selection.top;
    m_anchorCol = selection.left;
    m_anchorRow = selection.top;
    scheduleSync();
}

void TextGrid::setTopRow(int row)
{
    m_topRow = std::clamp(row, m_fixedRows, maxTopRow());
    scheduleSync();
}

int TextGrid::visibleRowCount() const
{
    // Counts whole rows only: a viewport 100 high with one fixed row gives (100 - 16) / 16 = 5,
    // leaving out the row cut off at the bottom. The result can be 0, so code that pages or
    // scrolls by it takes at least 1.
    return std::max(0, (viewport()->height() - m_fixedRows * ROW_HEIGHT) / ROW_HEIGHT);
}

int TextGrid::maxTopRow() const
{
    // The top row that puts the last row at the bottom: 20 rows with 5 visible give 15, so rows 15
    // to 19 fill the view.
    return std::max(m_fixedRows, rowCount() - std::max(visibleRowCount(), 1));
}

int TextGrid::totalWidth() const
{
    int width = 0;
    for (const int w : m_colWidths)
        width += w;
    return width;
}

int TextGrid::rowTop(int row) const
{
    if (row < m_fixedRows)
        return row * ROW_HEIGHT;
    // With one fixed row and top row 10, row 12 takes slot 3 and starts at y 48. A scrolled row
    // above m_topRow gets a position over the fixed rows or above the viewport.
    return (m_fixedRows + row - m_topRow) * ROW_HEIGHT;
}

QRect TextGrid::cellRect(int col, int row) const
{
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return {};
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < col; ++c)
        left += m_colWidths[std::size_t(c)];
    return QRect(left, rowTop(row), m_colWidths[std::size_t(col)], ROW_HEIGHT);
}

GridCell TextGrid::cellAt(QPoint at) const
{
    if (at.x() < 0 || at.y() < 0 || at.x() >= viewport()->width() || at.y() >= viewport()->height())
        return {};
    int row = at.y() / ROW_HEIGHT;
    // Reverses rowTop: with one fixed row and top row 10, y 50 falls in slot 3, which is row 3 - 1
    // + 10 = 12.
    if (row >= m_fixedRows)
        row = row - m_fixedRows + m_topRow;
    if (row >= rowCount())
        return {};
    int left = -horizontalScrollBar()->value();
    for (int col = 0; col < columnCount(); ++col) {
        if (at.x() >= left && at.x() < left + m_colWidths[std::size_t(col)])
            return {col, row};
        left += m_colWidths[std::size_t(col)];
    }
    return {};
}

Canvas &TextGrid::canvas()
{
    // m_canvas points to a local of paintEvent and is null outside it, so a caller must not keep
    // the reference after its cell is painted.
    Q_ASSERT(m_canvas);
    return *m_canvas;
}

QColor TextGrid::cellColor() const
{
    return palette().color(QPalette::Base);
}

CellStates TextGrid::stateOf(int col, int row) const
{
    CellStates state;
    if (row < m_fixedRows)
        state |= CellState::Fixed;
    const GridRect &s = m_selection;
    // Ordering the corners here lets setSelection store a rectangle whose corners are swapped.
    if (s.left >= 0 && col >= std::min(s.left, s.right) && col <= std::max(s.left, s.right)
        && row >= std::min(s.top, s.bottom) && row <= std::max(s.top, s.bottom))
        state |= CellState::Selected;
    if (hasFocus() && col == m_currentCol && row == m_currentRow)
        state |= CellState::Focused;
    return state;
}

void TextGrid::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    QPainter painter(viewport());
    // What lies beyond the last column or row shows the grid's colour.
    painter.fillRect(dirty, cellColor());
    Canvas canvas(painter);
    m_canvas = &canvas;
    // Fixed rows take the top slots and rowTop puts m_topRow right below them, so the two loops do
    // not paint over each other.
    for (int row = 0; row < std::min(m_fixedRows, rowCount()); ++row)
        paintRow(canvas, row, dirty);
    // Only the rows from the top row down to the viewport's bottom edge: the
    // cost does not depend on how many rows the grid holds.
    for (int row = m_topRow; row < rowCount() && rowTop(row) < viewport()->height(); ++row)
        paintRow(canvas, row, dirty);
    m_canvas = nullptr;
}

void TextGrid::paintRow(Canvas &canvas, int row, const QRect &dirty)
{
    const int top = rowTop(row);
    // QRect::bottom() is the last pixel inside. For a dirty area from y 20 with height 10 it is
    // 29, so the row at y 16 is painted and the one at y 32 is skipped.
    if (top >= dirty.bottom() + 1 || top + ROW_HEIGHT <= dirty.top())
        return;
    int left = -horizontalScrollBar()->value();
    for (int col = 0; col < columnCount() && left <= dirty.right(); ++col) {
        const QRect rect(left, top, m_colWidths[std::size_t(col)], ROW_HEIGHT);
        // Advanced before the test below, so a column left of the dirty area is skipped but still
        // shifts those after it.
        left += rect.width();
        if (rect.right() >= dirty.left())
            paintCell(canvas, col, row, rect, stateOf(col, row));
    }
}

void TextGrid::paintCell(Canvas &canvas, int col, int row, const QRect &rect, CellStates state)
{
    const bool fixed = state.testFlag(CellState::Fixed);
    const bool focused = state.testFlag(CellState::Focused);
    // The focused cell keeps its normal background: the focus frame marks it.
    const bool highlighted = state.testFlag(CellState::Selected) && !focused;
    // Font and colours are set anew for each cell, so what a cell painter changes on the canvas
    // does not carry over to the next one. They are set even when default drawing is off, for the
    // painter to use.
    canvas.font = font();
    if (fixed) {
        canvas.brushColor = palette().color(QPalette::Button);
        canvas.fontColor = palette().color(QPalette::ButtonText);
    } else if (highlighted) {
        canvas.brushColor = palette().color(QPalette::Highlight);
        canvas.fontColor = palette().color(QPalette::HighlightedText);
    } else {
        canvas.brushColor = cellColor();
        canvas.fontColor = palette().color(QPalette::Text);
    }
    if (m_defaultDrawing)
        canvas.drawClippedText(rect, rect.left() + TEXT_INSET, rect.top() + TEXT_INSET, cell(col, row));
    // Runs after the default text and before the lines and focus frame, which therefore stay on
    // top of whatever the painter draws.
    if (m_cellPainter)
        m_cellPainter(*this, col, row, rect, state);
    if (fixed) {
        // Lines only around fixed cells: ordinary cells touch without a gap.
        QPainter &painter = canvas.painter();
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (focused)
        canvas.drawFocusRect(rect, palette().color(QPalette::Text));
}

void TextGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    scheduleSync();
}

void TextGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const GridCell pressed = cellAt(event->position().toPoint());
    // The row test also catches the -1 of a point on no cell, so a click there or on a fixed row
    // leaves the selection alone.
    if (pressed.row < m_fixedRows || pressed.column < 0)
        return;
    m_dragging = true;
    moveCurrent(pressed.column, pressed.row, event->modifiers().testFlag(Qt::ShiftModifier));
}

void TextGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const GridCell nearest = nearestCell(event->position().toPoint());
    // Movement within the current cell ends here, without another scroll or sync.
    if (nearest.row < 0 || nearest.column < 0 || (nearest.column == m_currentCol && nearest.row == m_currentRow))
        return;
    moveCurrent(nearest.column, nearest.row, true);
}

GridCell TextGrid::nearestCell(QPoint at) const
{
    if (rowCount() <= m_fixedRows || columnCount() == 0)
        return {};
    int row;
    const int fixedHeight = m_fixedRows * ROW_HEIGHT;
    if (at.y() < fixedHeight)
        row = m_topRow - 1; // above the scrolled rows: one more row upwards
    else
        row = m_topRow + (at.y() - fixedHeight) / ROW_HEIGHT;
    // Stops a drag at the grid's ends: with one fixed row and top row 10, y 200 gives 10 + 184 /
    // 16 = 21, cut to 19 in a grid of 20 rows.
    row = std::clamp(row, m_fixedRows, rowCount() - 1);
    int left = -horizontalScrollBar()->value();
    for (int col = 0; col < columnCount(); ++col) {
        left += m_colWidths[std::size_t(col)];
        if (at.x() < left)
            return {col, row};
    }
    return {columnCount() - 1, row};
}

void TextGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseReleased(event->button(), event->modifiers(), at);
    if (event->button() == Qt::RightButton)
        Q_EMIT contextMenuRequested(at);
}

void TextGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click has always acted on its release, wherever the platform
    // asks for menus on the press: the release opens the menu, so that one
    // click does both.
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    const QPoint current = cellRect(m_currentCol, m_currentRow).center();
    // A current cell scrolled out of view would put the menu outside the grid, so the corner is
    // used instead.
    Q_EMIT contextMenuRequested(viewport()->rect().contains(current) ? current : QPoint(0, 0));
}

void TextGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool navigation = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right
                            || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home
                            || key == Qt::Key_End;
    // Navigation keys go to the base class too when there is no cell that could become current.
    if (!navigation || rowCount() <= m_fixedRows || columnCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const int page = std::max(visibleRowCount(), 1);
    const bool hasCurrent = m_currentRow >= m_fixedRows && m_currentCol >= 0;
    // Without a current cell (after the selection was cleared) the first
    // arrow key only makes one, where the user is looking, not at row 0.
    int col = hasCurrent ? m_currentCol : 0;
    int row = hasCurrent ? m_currentRow : m_topRow;
    switch (key) {
    case Qt::Key_Up: row -= hasCurrent ? 1 : 0; break;
    case Qt::Key_Down: row += hasCurrent ? 1 : 0; break;
    case Qt::Key_Left: col -= hasCurrent ? 1 : 0; break;
    case Qt::Key_Right: col += hasCurrent ? 1 : 0; break;
    case Qt::Key_PageUp:
        // The view moves by a page and the current cell with it, so that
        // it stays where it was on the screen.
        row -= page;
        m_topRow = std::clamp(m_topRow - page, m_fixedRows, maxTopRow());
        break;
    case Qt::Key_PageDown:
        row += page;
        // With a page of 5, top row 1 and current row 3 become 6 and 8: still two rows below the
        // top. scrollToShow then finds the row in view and leaves the top row as it is.
        m_topRow = std::clamp(m_topRow + page, m_fixedRows, maxTopRow());
        break;
    case Qt::Key_Home: row = m_fixedRows; break;
    case Qt::Key_End: row = rowCount() - 1; break;
    default: break;
    }
    // A step past an edge stays on the edge. Shift without a current cell starts a new selection,
    // as there is nothing to extend.
    moveCurrent(std::clamp(col, 0, columnCount() - 1), std::clamp(row, m_fixedRows, rowCount() - 1),
                extend && hasCurrent);
}

void TextGrid::moveCurrent(int col, int row, bool extend)
{
    if (row < 0 || col < 0)
        return;
    // The anchor stays put while a selection is extended: from anchor column 1, row 5, a move to
    // column 3, row 2 selects columns 1 to 3 and rows 2 to 5.
    if (!extend || m_anchorRow < 0) {
        m_anchorCol = col;
        m_anchorRow = row;
    }
    m_currentCol = col;
    m_currentRow = row;
    m_selection = {std::min(m_anchorCol, col), std::min(m_anchorRow, row), std::max(m_anchorCol, col),
                   std::max(m_anchorRow, row)};
    scrollToShow(col, row);
    scheduleSync();
}

void TextGrid::scrollToShow(int col, int row)
{
    // Scrolls no further than needed: with rows 5 to 9 in view, row 12 makes the top row 12 - 5 +
    // 1 = 8. Fixed rows are in view anyway.
    if (row >= m_fixedRows) {
        if (row < m_topRow)
            m_topRow = row;
        else if (row >= m_topRow + std::max(visibleRowCount(), 1))
            m_topRow = std::clamp(row - std::max(visibleRowCount(), 1) + 1, m_fixedRows, maxTopRow());
    }
    int left = 0;
    for (int c = 0; c < col; ++c)
        left += m_colWidths[std::size_t(c)];
    const int right = left + columnWidth(col);
    QScrollBar *horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // Ranges are set by the next sync; until then the bar would clamp.
    horizontal->setRange(0, std::max(horizontal->maximum(), std::max(0, totalWidth() - width)));
    // A column from 300 to 364 in a viewport 200 wide scrolls to 164, just showing its right edge.
    // For a column wider than the viewport the smaller value, its left edge, wins.
    if (left < horizontal->value())
        horizontal->setValue(left);
    else if (right > horizontal->value() + width)
        horizontal->setValue(std::min(left, right - width));
}

void TextGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TextGrid::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels, since the fixed rows must not move with the
    // rest.
    viewport()->update();
}

void TextGrid::scheduleSync()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &TextGrid::sync, Qt::QueuedConnection);
}

void TextGrid::sync()
{
    // Cleared first, so that a request made during this pass, such as by a resize when a scroll
    // bar appears or goes, queues another one.
    m_syncPending = false;
    m_syncing = true;
    QScrollBar *vertical = verticalScrollBar();
    const int scrollableRows = std::max(0, rowCount() - m_fixedRows);
    const int maxValue = std::max(0, scrollableRows - std::max(visibleRowCount(), 1));
    // A grid grown taller shows more rows at the bottom, never blank space.
    m_topRow = std::clamp(m_topRow, m_fixedRows, m_fixedRows + maxValue);
    // The range comes before the value, because setValue clamps to the range in force.
    vertical->setRange(0, maxValue);
    vertical->setPageStep(std::max(visibleRowCount(), 1));
    vertical->setValue(m_topRow - m_fixedRows);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, totalWidth() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    m_syncing = false;
    viewport()->update();
}

} // namespace ui
