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
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing)
            m_topRow = m_fixedRows + value;
    });
    scheduleSync();
}

void StringGrid::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows <= m_fixedRows)
        m_fixedRows = std::max(rows - 1, 0);
    m_rows.setRowCount(rows);
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, rows - 1));
    if (m_currentRow >= rows)
        setSelection({});
    scheduleSync();
}

QString StringGrid::Cells(int col, int row) const
{
    const std::string_view text = m_rows.cell(col, row);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    m_rows.setCell(col, row, text.toUtf8().toStdString());
    scheduleSync();
}

void StringGrid::setRow(int row, std::span<const QString> texts)
{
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
    m_selection = selection;
    m_currentCol = selection.Left;
    m_currentRow = selection.Top;
    m_anchorCol = selection.Left;
    m_anchorRow = selection.Top;
    scheduleSync();
}

void StringGrid::setTopRow(int row)
{
    m_topRow = std::clamp(row, m_fixedRows, maxTopRow());
    scheduleSync();
}

int StringGrid::VisibleRowCount() const
{
    return std::max(0, (viewport()->height() - m_fixedRows * DEFAULT_ROW_HEIGHT) / DEFAULT_ROW_HEIGHT);
}

int StringGrid::maxTopRow() const
{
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
    return (m_fixedRows + row - m_topRow) * DEFAULT_ROW_HEIGHT;
}

QRect StringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < col; ++c)
        left += m_colWidths[std::size_t(c)];
    return QRect(left, rowTop(row), m_colWidths[std::size_t(col)], DEFAULT_ROW_HEIGHT);
}

void StringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = -1;
    row = -1;
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return;
    int foundRow = y / DEFAULT_ROW_HEIGHT;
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
    if (hasFocus() && col == m_currentCol && row == m_currentRow)
        state |= CellState::Focused;
    return state;
}

void StringGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), cellColor());
    Canvas canvas(painter);
    m_canvas = &canvas;
    const int visibleRows = viewport()->height() / DEFAULT_ROW_HEIGHT + 1;
    std::vector<int> rows;
    for (int r = 0; r < m_fixedRows && r < RowCount(); ++r)
        rows.push_back(r);
    for (int r = m_topRow; r < RowCount() && int(rows.size()) <= visibleRows; ++r)
        rows.push_back(r);
    for (const int row : rows)
        for (int col = 0; col < ColCount(); ++col) {
            const QRect rect = CellRect(col, row);
            if (rect.right() >= 0 && rect.left() < viewport()->width())
                paintCell(canvas, col, row, rect, stateOf(col, row));
        }
    m_canvas = nullptr;
}

void StringGrid::paintCell(Canvas &canvas, int col, int row, const QRect &rect, CellStates state)
{
    canvas.Font = font();
    const bool fixed = state.testFlag(CellState::Fixed);
    const bool highlighted = state.testFlag(CellState::Selected) && !state.testFlag(CellState::Focused);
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
    canvas.TextRect(rect, rect.left() + TEXT_INSET, rect.top() + TEXT_INSET, Cells(col, row));
    if (!fixed && m_onDrawCell)
        m_onDrawCell(*this, col, row, rect, state);
    QPainter &painter = canvas.painter();
    if (fixed) {
        // Lines only around fixed cells.
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.topRight(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (state.testFlag(CellState::Focused)) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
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
    if (row < m_fixedRows || col < 0)
        return;
    m_dragging = true;
    moveCurrent(col, row, false);
}

void StringGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    int col, row;
    MouseToCell(event->position().toPoint().x(), event->position().toPoint().y(), col, row);
    if (row < m_fixedRows || col < 0)
        return;
    m_selection = {std::min(m_anchorCol, col), std::min(m_anchorRow, row), std::max(m_anchorCol, col),
                   std::max(m_anchorRow, row)};
    m_currentCol = col;
    m_currentRow = row;
    viewport()->update();
}

void StringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    int col = std::max(m_currentCol, 0);
    int row = std::max(m_currentRow, m_fixedRows);
    const int page = std::max(VisibleRowCount() - 1, 1);
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home: row = m_fixedRows; break;
    case Qt::Key_End: row = RowCount() - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (m_currentRow < 0 && event->key() != Qt::Key_End)
        row = m_fixedRows; // the first key only makes a current cell
    moveCurrent(std::clamp(col, 0, ColCount() - 1), std::clamp(row, m_fixedRows, RowCount() - 1),
                event->modifiers().testFlag(Qt::ShiftModifier));
}

void StringGrid::moveCurrent(int col, int row, bool extend)
{
    if (row < 0 || col < 0)
        return;
    if (!extend || m_anchorRow < 0) {
        m_anchorCol = col;
        m_anchorRow = row;
    }
    m_currentCol = col;
    m_currentRow = row;
    m_selection = {std::min(m_anchorCol, col), std::min(m_anchorRow, row), std::max(m_anchorCol, col),
                   std::max(m_anchorRow, row)};
    scrollToShow(row);
    scheduleSync();
}

void StringGrid::scrollToShow(int row)
{
    if (row < m_fixedRows)
        return;
    if (row < m_topRow)
        m_topRow = row;
    else if (row >= m_topRow + VisibleRowCount())
        m_topRow = std::clamp(row - VisibleRowCount() + 1, m_fixedRows, maxTopRow());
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
    viewport()->update();
}

void StringGrid::scheduleSync()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &StringGrid::sync, Qt::QueuedConnection);
}

void StringGrid::sync()
{
    m_syncPending = false;
    m_syncing = true;
    QScrollBar *vertical = verticalScrollBar();
    const int scrollableRows = std::max(0, RowCount() - m_fixedRows);
    const int maxValue = std::max(0, scrollableRows - std::max(VisibleRowCount(), 1));
    vertical->setRange(0, std::max(maxValue, m_topRow - m_fixedRows));
    vertical->setPageStep(std::max(VisibleRowCount(), 1));
    vertical->setValue(m_topRow - m_fixedRows);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, totalWidth() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    m_syncing = false;
    viewport()->update();
}

} // namespace widgets
