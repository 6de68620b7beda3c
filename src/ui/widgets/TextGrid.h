#pragma once
// A grid of texts in the manner of classic desktop toolkits, which Qt lacks:
// a settable row count with fixed rows at the top, a rectangular selection
// that can be set to "nothing", a first visible row, point-to-cell mapping, a
// mouse-up event, a context-menu request on the right button's release, and
// owner drawing of each cell after the grid has prepared font and brush. The
// texts come from a GridTexts that the grid only reads, and only for the
// cells it paints: rows are fixed-height and only visible cells are painted,
// so painting costs the same for ten rows or a million.

#include <QAbstractScrollArea>
#include <QFlags>
#include <QString>

#include <functional>
#include <vector>

namespace ui {

class Canvas;

// What a grid shows. A cell the texts do not hold (past their last row, say)
// is empty.
class GridTexts
{
public:
    virtual ~GridTexts() = default;
    virtual QString text(int column, int row) const = 0;
};

struct GridCell {
    int column = -1;
    int row = -1;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

struct GridRect {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    friend bool operator==(const GridRect &, const GridRect &) = default;
};

// As a selection: no selected and no current cell.
inline constexpr GridRect NO_SELECTION{-1, -1, -1, -1};

enum class CellState { Selected = 1, Focused = 2, Fixed = 4 };
Q_DECLARE_FLAGS(CellStates, CellState)

class TextGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int ROW_HEIGHT = 16;

    using CellPainter = std::function<void(TextGrid &grid, int col, int row, const QRect &rect, CellStates state)>;

    TextGrid(int columns, int rows, int fixedRows, QWidget *parent = nullptr);

    int columnCount() const { return int(m_colWidths.size()); }
    int rowCount() const { return m_rowCount; }
    // A row count not above the fixed rows makes the fixed rows one fewer.
    void setRowCount(int rows);
    int fixedRowCount() const { return m_fixedRows; }

    // The grid reads the texts while it lives; nothing shows until they are set.
    void setTexts(const GridTexts *texts);
    // The text of a cell; empty outside the grid.
    QString cell(int col, int row) const;

    int columnWidth(int col) const;
    void setColumnWidth(int col, int width);
    int rowHeight() const { return ROW_HEIGHT; }

    GridRect selection() const { return m_selection; }
    // NO_SELECTION leaves no selected and no current cell.
    void setSelection(const GridRect &selection);
    int currentColumn() const { return m_currentCol; }
    int currentRow() const { return m_currentRow; }

    int topRow() const { return m_topRow; }
    void setTopRow(int row);
    int visibleRowCount() const;

    // The cell at a point in client (viewport) coordinates; (-1, -1) when the
    // point lies on no cell.
    GridCell cellAt(QPoint at) const;
    QRect cellRect(int col, int row) const;

    void setCellPainter(CellPainter painter) { m_cellPainter = std::move(painter); }
    // Whether the grid draws each cell's text before the cell painter runs
    // (on by default). A painter that draws the whole cell turns it off: the
    // text would only be painted over, at the cost of laying it out.
    void setDefaultDrawing(bool on) { m_defaultDrawing = on; }
    // The surface of the cell being painted, valid inside the draw handler.
    Canvas &canvas();

    // The grid's colours: cell background and text.
    QColor cellColor() const;

Q_SIGNALS:
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
    // A context menu is asked for at a point in client (viewport)
    // coordinates: by the right button's release, after mouseReleased, or by
    // the keyboard, at the current cell (at the top-left corner without one).
    void contextMenuRequested(QPoint at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int maxTopRow() const;
    int totalWidth() const;
    int rowTop(int row) const;
    CellStates stateOf(int col, int row) const;
    void paintRow(Canvas &canvas, int row, const QRect &dirty);
    void paintCell(Canvas &canvas, int col, int row, const QRect &rect, CellStates state);
    // The cell under a point, or the nearest one when the point lies outside
    // the cells (for dragging a selection past the grid's edges).
    GridCell nearestCell(QPoint at) const;
    void moveCurrent(int col, int row, bool extend);
    void scrollToShow(int col, int row);
    // Scroll bars and repaint follow the grid's state once per pass of the
    // event loop, however many rows were added in between.
    void scheduleSync();
    void sync();

    const GridTexts *m_texts = nullptr;
    int m_rowCount;
    std::vector<int> m_colWidths;
    int m_fixedRows;
    int m_topRow;
    GridRect m_selection;
    int m_currentCol = -1;
    int m_currentRow = -1;
    int m_anchorCol = -1;
    int m_anchorRow = -1;
    bool m_dragging = false;
    bool m_syncPending = false;
    bool m_syncing = false;
    CellPainter m_cellPainter;
    bool m_defaultDrawing = true;
    Canvas *m_canvas = nullptr;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::CellStates)
