/*
 * Stores a table of strings as UTF-8 in m_rows and shows it as a scrollable grid with a current
 * cell and a selection. Changes to cells, sizes or selection take effect in the members at once
 * and call scheduleSync, so that one queued sync brings the scroll bars and the picture up to
 * date. Mouse and key handlers work out a target cell and pass it to moveCurrent, which sets
 * selection, current cell and scroll position together. paintEvent decodes the text of the cells
 * it paints and lets m_onDrawCell draw over each of them.
 */
#include "StringGrid.h"

#include "Canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace widgets {
namespace {
constexpr int DEFAULT_COL_WIDTH = 64;
// Text is drawn this far right of and below the cell's top-left corner.
constexpr int TEXT_INSET = 2;
} // namespace

StringGrid::StringGrid(int columns, int rows, int fixedRows, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_rows(columns)
    , m_colWidths(std::size_t(columns), DEFAULT_COL_WIDTH)
    , m_fixedRows(fixedRows)
    , m_topRow(fixedRows)
{
    m_rows.setRowCount(rows);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The background is left to paintEvent, which fills the dirty area before it draws cells.
    viewport()->setAutoFillBackground(false);
    // Takes over the position when the user scrolls; value 0 stands for the first row below the
    // fixed ones. During sync m_topRow is the source and the bar the copy, so changes reported
    // then are ignored.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing)
            m_topRow = m_fixedRows + value;
    });
    scheduleSync();
}

void StringGrid::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    // A grid that has rows keeps at least one that is not fixed: with one fixed row, a count of 1
    // leaves none fixed. The lower number stays when the count grows again.
    if (rows <= m_fixedRows)
        m_fixedRows = std::max(rows - 1, 0);
    m_rows.setRowCount(rows);
    m_topRow = std::clamp(m_topRow, m_fixedRows, maxTopRow());
    // Once the current row is gone the whole selection is replaced, so that neither painting nor
    // keys refer to a row past the end.
    if (m_currentRow >= rows)
        setSelection({});
    scheduleSync();
}

QString StringGrid::Cells(int col, int row) const
{
    const std::string_view text = m_rows.cell(col, row);
    // Decoding makes a new QString, so the result does not depend on what later happens to the
    // stored bytes.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    // Writing many cells in a row costs one repaint, since the calls share a single pending sync.
    m_rows.setCell(col, row, text.toUtf8().toStdString());
    scheduleSync();
}

void StringGrid::setRow(int row, std::span<const QString> texts)
{
    // The views made below own nothing and point into these byte arrays, so the arrays must stay
    // alive and unchanged until m_rows.setRow returns.
    std::vector<QByteArray> encoded;
    encoded.reserve(texts.size());
    for (const QString &text : texts)
        encoded.push_back(text.toUtf8());
    std::vector<std::string_view> views;
    views.reserve(encoded.size());
    for (const QByteArray &bytes : encoded)
        views.emplace_back(bytes.constData(), std::size_t(bytes.size()));
    m_rows.setRow(row, views);
    scheduleSync();
}

void StringGrid::emptyAllCells()
{
    m_rows.emptyAll();
    scheduleSync();
}

int StringGrid::ColWidth(int col) const
{
    return col >= 0 && col < ColCount() ? m_colWidths[std::size_t(col)] : 0;
}

void StringGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    m_colWidths[std::size_t(col)] = width;
    scheduleSync();
}

void StringGrid::setSelection(const GridRect &selection)
{
    // Stored as given, without a check against the grid's size. The anchor moves along, so the
    // next Shift move extends from this rectangle's Left and Top and not from an older click.
    m_selection = selection;
    m_currentCol = selection.Left;
    m_currentRow = selection.Top;
    m_anchorCol = selection.Left;
    m_anchorRow = selection.Top;
    scheduleSync();
}

void StringGrid::setTopRow(int row)
{
    // A row beyond the last page is pulled back: with 30 rows and 8 visible, asking for row 28
    // gives 22.
    m_topRow = std::clamp(row, m_fixedRows, maxTopRow());
    scheduleSync();
}

int StringGrid::VisibleRowCount() const
{
    // The division drops a partly visible row: a viewport 6.5 rows high with one fixed row shows
    // 5. One too low for its fixed rows gives 0 instead of a negative count.
    return std::max(0, (viewport()->height() - m_fixedRows * DEFAULT_ROW_HEIGHT) / DEFAULT_ROW_HEIGHT);
}

int StringGrid::maxTopRow() const
{
    // When everything fits, the outer max holds the top row at the first scrollable one: 6 rows, 2
    // of them fixed, with room for 8 give max(2, -2) = 2.
    return std::max(m_fixedRows, RowCount() - std::max(VisibleRowCount(), 1));
}

int StringGrid::totalWidth() const
{
    int width = 0;
    for (const int w : m_colWidths)
        width += w;
    return width;
}

int StringGrid::rowTop(int row) const
{
    if (row < m_fixedRows)
        return row * DEFAULT_ROW_HEIGHT;
    // With 2 fixed rows and top row 7, row 9 lands in slot 4, counted in row heights from the
    // viewport's top.
    return (m_fixedRows + row - m_topRow) * DEFAULT_ROW_HEIGHT;
}

QRect StringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    // Columns scroll by pixels, unlike rows, so the bar's value is subtracted directly.
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < col; ++c)
        left += m_colWidths[std::size_t(c)];
    return QRect(left, rowTop(row), m_colWidths[std::size_t(col)], DEFAULT_ROW_HEIGHT);
}

void StringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    // Both results start as -1 and are filled in together at the end, so a caller gets either a
    // whole cell or none.
    col = -1;
    row = -1;
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return;
    int foundRow = y / DEFAULT_ROW_HEIGHT;
    // The inverse of rowTop: with 2 fixed rows and top row 7, slot 4 is row 4 - 2 + 7 = 9. Slots
    // of fixed rows are their own row numbers.
    if (foundRow >= m_fixedRows)
        foundRow = foundRow - m_fixedRows + m_topRow;
    int left = -horizontalScrollBar()->value();
    int foundCol = -1;
    for (int c = 0; c < ColCount(); ++c) {
        if (x >= left && x < left + m_colWidths[std::size_t(c)]) {
            foundCol = c;
            break;
        }
        left += m_colWidths[std::size_t(c)];
    }
    if (foundCol < 0 || foundRow >= RowCount())
        return;
    col = foundCol;
    row = foundRow;
}

Canvas &StringGrid::CurrentCanvas()
{
    // Valid only while paintEvent runs, in practice inside m_onDrawCell: the canvas is a local
    // there, and the pointer is cleared before it goes.
    Q_ASSERT(m_canvas);
    return *m_canvas;
}

QColor StringGrid::cellColor() const
{
    return palette().color(QPalette::Base);
}

CellStates StringGrid::stateOf(int col, int row) const
{
    CellStates state;
    if (row < m_fixedRows)
        state |= CellState::Fixed;
    const GridRect &s = m_selection;
    if (s.Left >= 0 && col >= std::min(s.Left, s.Right) && col <= std::max(s.Left, s.Right)
        && row >= std::min(s.Top, s.Bottom) && row <= std::max(s.Top, s.Bottom))
        state |= CellState::Selected;
    // Depends on the widget's focus, which is why focusInEvent and focusOutEvent repaint.
    if (hasFocus() && col == m_currentCol && row == m_currentRow)
        state |= CellState::Focused;
    return state;
}

void StringGrid::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    QPainter painter(viewport());
    // What lies beyond the last column or row shows the grid's colour.
    painter.fillRect(dirty, cellColor());
    Canvas canvas(painter);
    m_canvas = &canvas;
    for (int row = 0; row < std::min(m_fixedRows, RowCount()); ++row)
        paintRow(canvas, row, dirty);
    // Only the rows from the top row down to the viewport's bottom edge: the
    // cost does not depend on how many rows the grid holds.
    for (int row = m_topRow; row < RowCount() && rowTop(row) < viewport()->height(); ++row)
        paintRow(canvas, row, dirty);
    m_canvas = nullptr;
}

void StringGrid::paintRow(Canvas &canvas, int row, const QRect &dirty)
{
    const int top = rowTop(row);
    // The + 1 turns the last dirty pixel into the first one past it, so a row that merely touches
    // the area from below is skipped.
    if (top >= dirty.bottom() + 1 || top + DEFAULT_ROW_HEIGHT <= dirty.top())
        return;
    int left = -horizontalScrollBar()->value();
    for (int col = 0; col < ColCount() && left <= dirty.right(); ++col) {
        const QRect rect(left, top, m_colWidths[std::size_t(col)], DEFAULT_ROW_HEIGHT);
        left += rect.width();
        // Columns left of the dirty area are not painted, but their width has already been added
        // to left.
        if (rect.right() >= dirty.left())
            paintCell(canvas, col, row, rect, stateOf(col, row));
    }
}

void StringGrid::paintCell(Canvas &canvas, int col, int row, const QRect &rect, CellStates state)
{
    const bool fixed = state.testFlag(CellState::Fixed);
    const bool focused = state.testFlag(CellState::Focused);
    // The focused cell keeps its normal background: the focus frame marks it.
    const bool highlighted = state.testFlag(CellState::Selected) && !focused;
    // All three canvas settings are renewed per cell, which keeps changes made by m_onDrawCell
    // from spreading to later cells.
    canvas.Font = font();
    if (fixed) {
        canvas.BrushColor = palette().color(QPalette::Button);
        canvas.FontColor = palette().color(QPalette::ButtonText);
    } else if (highlighted) {
        canvas.BrushColor = palette().color(QPalette::Highlight);
        canvas.FontColor = palette().color(QPalette::HighlightedText);
    } else {
        canvas.BrushColor = cellColor();
        canvas.FontColor = palette().color(QPalette::Text);
    }
    // TextRect fills the cell with BrushColor even when the text is empty, so the background is in
    // place before m_onDrawCell runs. The handler can cover both, but not the lines and focus
    // frame drawn after it.
    canvas.TextRect(rect, rect.left() + TEXT_INSET, rect.top() + TEXT_INSET, Cells(col, row));
    if (m_onDrawCell)
        m_onDrawCell(*this, col, row, rect, state);
    if (fixed) {
        // Lines only around fixed cells: ordinary cells touch without a gap.
        QPainter &painter = canvas.painter();
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (focused)
        canvas.DrawFocusRect(rect, palette().color(QPalette::Text));
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    scheduleSync();
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    int col, row;
    MouseToCell(event->position().toPoint().x(), event->position().toPoint().y(), col, row);
    // With no fixed rows this still rejects the -1 that MouseToCell leaves for a point outside the
    // cells.
    if (row < m_fixedRows || col < 0)
        return;
    m_dragging = true;
    moveCurrent(col, row, event->modifiers().testFlag(Qt::ShiftModifier));
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    int col, row;
    nearestCell(event->position().toPoint(), col, row);
    // Skips moves that stay in the same cell, and grids where nearestCell found nothing.
    if (row < 0 || col < 0 || (col == m_currentCol && row == m_currentRow))
        return;
    moveCurrent(col, row, true);
}

void StringGrid::nearestCell(QPoint at, int &col, int &row) const
{
    col = -1;
    row = -1;
    if (RowCount() <= m_fixedRows || ColCount() == 0)
        return;
    const int fixedHeight = m_fixedRows * DEFAULT_ROW_HEIGHT;
    // Above the scrolled rows each mouse move goes one row up from the top row; moveCurrent then
    // scrolls there, so continued movement scrolls on. Below the viewport the distance counts:
    // three rows further down reaches three rows further.
    if (at.y() < fixedHeight)
        row = m_topRow - 1; // above the scrolled rows: one more row upwards
    else
        row = m_topRow + (at.y() - fixedHeight) / DEFAULT_ROW_HEIGHT;
    row = std::clamp(row, m_fixedRows, RowCount() - 1);
    int left = -horizontalScrollBar()->value();
    // The last column is the answer for a point right of all columns; one left of the first column
    // stops the loop at column 0.
    col = ColCount() - 1;
    for (int c = 0; c < ColCount(); ++c) {
        left += m_colWidths[std::size_t(c)];
        if (at.x() < left) {
            col = c;
            break;
        }
    }
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Ended before the signal goes out, so a handler that opens a dialog does not leave a drag
    // running.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool navigation = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
                            || key == Qt::Key_Right || key == Qt::Key_PageUp || key == Qt::Key_PageDown
                            || key == Qt::Key_Home || key == Qt::Key_End;
    // Past this point there is at least one column and one row below the fixed ones, which keeps
    // the bounds of the clamps below in order.
    if (!navigation || RowCount() <= m_fixedRows || ColCount() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const int page = std::max(VisibleRowCount(), 1);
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
        // With a page of 5, top row 12 and current row 14 become 7 and 9. Near the start the view
        // stops at the first scrollable row, and the current row is held there by the clamp at the
        // end.
        m_topRow = std::clamp(m_topRow - page, m_fixedRows, maxTopRow());
        break;
    case Qt::Key_PageDown:
        row += page;
        m_topRow = std::clamp(m_topRow + page, m_fixedRows, maxTopRow());
        break;
    case Qt::Key_Home: row = m_fixedRows; break;
    case Qt::Key_End: row = RowCount() - 1; break;
    default: break;
    }
    moveCurrent(std::clamp(col, 0, ColCount() - 1), std::clamp(row, m_fixedRows, RowCount() - 1),
                extend && hasCurrent);
}

void StringGrid::moveCurrent(int col, int row, bool extend)
{
    if (row < 0 || col < 0)
        return;
    // A plain move drops the old anchor; an extending one keeps it, so reversing direction shrinks
    // the selection back to the anchor and then grows it on the other side.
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

void StringGrid::scrollToShow(int col, int row)
{
    // Moves the view just far enough: a row above the view becomes the top row, and one below
    // becomes the last whole row. With rows 10 to 17 in view, row 20 gives 20 - 8 + 1 = 13.
    if (row >= m_fixedRows) {
        if (row < m_topRow)
            m_topRow = row;
        else if (row >= m_topRow + std::max(VisibleRowCount(), 1))
            m_topRow = std::clamp(row - std::max(VisibleRowCount(), 1) + 1, m_fixedRows, maxTopRow());
    }
    int left = 0;
    for (int c = 0; c < col; ++c)
        left += m_colWidths[std::size_t(c)];
    const int right = left + ColWidth(col);
    QScrollBar *horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // Ranges are set by the next sync; until then the bar would clamp.
    horizontal->setRange(0, std::max(horizontal->maximum(), std::max(0, totalWidth() - width)));
    // Taking the smaller of the two positions matters for a column wider than the viewport: from
    // 100 to 400 in a width of 200 it scrolls to 100, so the start of the text shows.
    if (left < horizontal->value())
        horizontal->setValue(left);
    else if (right > horizontal->value() + width)
        horizontal->setValue(std::min(left, right - width));
}

void StringGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void StringGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void StringGrid::scrollContentsBy(int, int)
{
    // The base class leaves moving the contents to this method; a full repaint keeps the fixed
    // rows in place.
    viewport()->update();
}

void StringGrid::scheduleSync()
{
    if (m_syncPending)
        return;
    // The queued call runs once control returns to the event loop. Until then the scroll bars may
    // still show the old state, while the grid's own members are current.
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &StringGrid::sync, Qt::QueuedConnection);
}

void StringGrid::sync()
{
    // Reset before the work, not after it: showing or hiding a scroll bar can resize the viewport,
    // and that request for a new pass must not be lost.
    m_syncPending = false;
    m_syncing = true;
    QScrollBar *vertical = verticalScrollBar();
    const int scrollableRows = std::max(0, RowCount() - m_fixedRows);
    const int maxValue = std::max(0, scrollableRows - std::max(VisibleRowCount(), 1));
    // A grid grown taller shows more rows at the bottom, never blank space.
    m_topRow = std::clamp(m_topRow, m_fixedRows, m_fixedRows + maxValue);
    // May clamp the bar's old value and emit valueChanged; m_syncing keeps that from altering
    // m_topRow before it is written below.
    vertical->setRange(0, maxValue);
    vertical->setPageStep(std::max(VisibleRowCount(), 1));
    vertical->setValue(m_topRow - m_fixedRows);
    QScrollBar *horizontal = horizontalScrollBar();
    // When the columns fit, the range is empty and the as-needed policy hides the bar.
    horizontal->setRange(0, std::max(0, totalWidth() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    m_syncing = false;
    viewport()->update();
}

} // namespace widgets
