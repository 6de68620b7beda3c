#pragma once
// A table of texts as the windows have always shown them, on Qt's table view:
// fixed 16-pixel rows with no lines between cells and no visible headers, a
// one-pixel box around it, whole rows scrolled vertically and pixels
// horizontally, nothing editable. What Qt's view does differently is put back
// here: Tab leaves the table, typing a letter moves nothing, the right button
// leaves the current cell alone and opens a menu on its release, Ctrl+C and
// Return are the window's to handle, Home and End go to the first and last
// row, and focus moved into the table shows a current cell.

#include <QModelIndex>
#include <QPoint>
#include <QTableView>

namespace ui {

class GridView final : public QTableView
{
    Q_OBJECT

public:
    static constexpr int ROW_HEIGHT = 16;

    explicit GridView(QWidget *parent = nullptr);

    int rowCount() const;
    int columnCount() const;
    // The text of a cell; empty outside the model.
    QString cell(int col, int row) const;
    // A cell's place in the viewport; empty outside the model.
    QRect cellRect(int col, int row) const;
    // Neither a selected nor a current cell.
    bool selectsNothing() const;
    // Leaves no selected and no current cell.
    void selectNothing();
    // Scrolls to the end at the next pass of the event loop, once for any
    // number of calls: laying out after rows were added walks every row.
    void followEnd();

    void keyboardSearch(const QString &search) override;

Q_SIGNALS:
    void mouseReleased(Qt::MouseButton button, QPoint at);
    // A context menu is asked for at a point in the viewport: by the right
    // button's release, after mouseReleased, or by the keyboard, at the
    // current cell (at the top-left corner without one).
    void contextMenuRequested(QPoint at);
    // An arrow, Home, End or Page key moved the current cell, or tried to.
    void currentMovedByKey(const QModelIndex &current);
    void returnPressed();
    void copyRequested();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Qt's table puts the last row at the bottom edge once scrolled to the
    // end, cutting the top row; here the top row is always whole, and what
    // is left of the height stays empty below the last row.
    void alignTopRow();

    bool m_followPending = false;
};

} // namespace ui
