#include "ui/grids/GridView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace ui {
namespace {

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

bool isReturnKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

GridView::GridView(QWidget *parent)
    : QTableView(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab moves to the window's next control, never from cell to cell.
    setTabKeyNavigation(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    // The font-based minimum would silently raise the default row height.
    rows->setMinimumSectionSize(ROW_HEIGHT);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(ROW_HEIGHT);
}

int GridView::rowCount() const
{
    return model() ? model()->rowCount() : 0;
}

int GridView::columnCount() const
{
    return model() ? model()->columnCount() : 0;
}

QString GridView::cell(int col, int row) const
{
    return model() ? model()->index(row, col).data().toString() : QString();
}

QRect GridView::cellRect(int col, int row) const
{
    return model() ? visualRect(model()->index(row, col)) : QRect();
}

bool GridView::selectsNothing() const
{
    return !selectionModel() || (!selectionModel()->hasSelection() && !selectionModel()->currentIndex().isValid());
}

void GridView::selectNothing()
{
    // The selection model's clear() drops the current cell too; the view's
    // clearSelection() would keep it.
    if (selectionModel())
        selectionModel()->clear();
}

void GridView::followEnd()
{
    if (m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_followPending = false;
            updateGeometries();
            // Once the rows no longer fit the grid's whole height, the first
            // row shown leaves below it as many rows as that height holds:
            // the last may be cut at the bottom edge.
            const int top = rowCount() - height() / ROW_HEIGHT;
            if (top > 0)
                verticalScrollBar()->setValue(top);
        },
        Qt::QueuedConnection);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    alignTopRow();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) {
        alignTopRow();
        viewport()->update();
    }
}

void GridView::alignTopRow()
{
    QHeaderView *rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (rows->count() > 0 && rows->offset() != rows->sectionPosition(std::min(top, rows->count() - 1)))
        rows->setOffsetToSectionPosition(top);
}

void GridView::keyboardSearch(const QString &)
{
    // A typed letter moves no current cell: in the unit list that would pick
    // a unit nobody chose.
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last row, in the same column, as they
    // always have here; Qt's table would go along the row.
    if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
        const int column = std::max(currentIndex().column(), 0);
        return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

bool GridView::event(QEvent *event)
{
    // Ctrl+C and Return reach keyPressEvent, ahead of any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || isReturnKey(*key)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        // Qt's own copy takes the current cell alone, unguarded.
        event->accept();
        Q_EMIT copyRequested();
        return;
    }
    // Enter on the keypad carries the keypad's flag and nothing else.
    if (isReturnKey(*event) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    const bool navigation = isNavigationKey(event->key());
    QTableView::keyPressEvent(event);
    if (navigation && currentIndex().isValid())
        Q_EMIT currentMovedByKey(currentIndex());
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects: the right one opens a menu on its
    // release and leaves the selection as it was.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        QTableView::mouseReleaseEvent(event);
    else
        event->accept();
    Q_EMIT mouseReleased(event->button(), at);
    if (event->button() == Qt::RightButton)
        Q_EMIT contextMenuRequested(at);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press is a press: with the left button it selects again.
    mousePressEvent(event);
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click has always acted on its release, wherever the platform
    // asks for menus on the press: the release opens the menu, so that one
    // click does both.
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    const QPoint current = visualRect(currentIndex()).center();
    Q_EMIT contextMenuRequested(viewport()->rect().contains(current) ? current : QPoint(0, 0));
}

void GridView::focusInEvent(QFocusEvent *event)
{
    // Not Qt's view's own: it makes a current cell on any focus until the
    // program has set one. Focus moved here must show where the keys will
    // start; focus that only comes back, with the window or from a closed
    // menu, changes nothing on the screen, and a click makes its own current
    // cell.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    const Qt::FocusReason reason = event->reason();
    const bool movedHere = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                           || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
    if (movedHere && model() && selectionModel() && !currentIndex().isValid() && model()->rowCount() > 0
        && model()->columnCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

} // namespace ui
