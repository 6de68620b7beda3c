#pragma once
// A string grid in the manner of classic desktop toolkits, which Qt lacks: a
// settable row count with fixed rows at the top, a rectangular selection that
// can be set to "nothing", a first visible row, point-to-cell mapping, a
// mouse-up event, and owner drawing of each cell after the grid has prepared
// font and brush. Rows are fixed-height and only visible cells are painted, so
// painting costs the same for ten rows or a million.

#include "text/GridRows.h"

#include <QAbstractScrollArea>
#include <QFlags>

#include <functional>
#include <span>
#include <vector>

namespace widgets {

class Canvas;

struct GridRect {
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool operator==(const GridRect &) const = default;
};

enum class CellState { Selected = 1, Focused = 2, Fixed = 4 };
Q_DECLARE_FLAGS(CellStates, CellState)

class StringGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_ROW_HEIGHT = 16;

    using DrawCellHandler = std::function<void(StringGrid &grid, int col, int row, const QRect &rect, CellStates state)>;

    StringGrid(int columns, int rows, int fixedRows, QWidget *parent = nullptr);

    int ColCount() const { return m_rows.columnCount(); }
    int RowCount() const { return m_rows.rowCount(); }
    // A row count not above the fixed rows makes the fixed rows one fewer.
    void setRowCount(int rows);
    int FixedRows() const { return m_fixedRows; }

    QString Cells(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    void setRow(int row, std::span<const QString> texts);
    // Every cell becomes the empty text (before a row count is reduced, so
    // that no earlier text shows again in rows added later).
    void emptyAllCells();

    int ColWidth(int col) const;
    void setColWidth(int col, int width);
    int DefaultRowHeight() const { return DEFAULT_ROW_HEIGHT; }

    GridRect Selection() const { return m_selection; }
    // (-1, -1, -1, -1) leaves no selected and no current cell.
    void setSelection(const GridRect &selection);
    int Col() const { return m_currentCol; }
    int Row() const { return m_currentRow; }

    int TopRow() const { return m_topRow; }
    void setTopRow(int row);
    int VisibleRowCount() const;

    // Client (viewport) coordinates to a cell; (-1, -1) when on no cell.
    void MouseToCell(int x, int y, int &col, int &row) const;
    QRect CellRect(int col, int row) const;

    void setOnDrawCell(DrawCellHandler handler) { m_onDrawCell = std::move(handler); }
    // The surface of the cell being painted, valid inside the draw handler.
    Canvas &CurrentCanvas();

    // The grid's colours: cell background and text.
    QColor cellColor() const;

Q_SIGNALS:
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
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
    void nearestCell(QPoint at, int &col, int &row) const;
    void moveCurrent(int col, int row, bool extend);
    void scrollToShow(int col, int row);
    // Scroll bars and repaint follow the grid's state once per pass of the
    // event loop, however many rows were added in between.
    void scheduleSync();
    void sync();

    GridRows m_rows;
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
    DrawCellHandler m_onDrawCell;
    Canvas *m_canvas = nullptr;
};

} // namespace widgets

Q_DECLARE_OPERATORS_FOR_FLAGS(widgets::CellStates)
