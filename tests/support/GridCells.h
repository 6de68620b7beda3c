#pragma once
// Setting what a grid selects, as a drag over its cells would.

#include "ui/grids/GridView.h"

#include <QItemSelectionModel>

// Cells from (left, top) to (right, bottom) selected, the top-left one current.
inline void selectCells(ui::GridView &grid, int left, int top, int right, int bottom)
{
    QAbstractItemModel &model = *grid.model();
    const QModelIndex first = model.index(top, left);
    grid.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    grid.selectionModel()->select(QItemSelection(first, model.index(bottom, right)),
                                  QItemSelectionModel::ClearAndSelect);
}

// The selected cells' corners as left, top, right, bottom; all -1 for none.
inline QRect selectedCells(const ui::GridView &grid)
{
    const QItemSelection selection = grid.selectionModel()->selection();
    if (selection.isEmpty())
        return {};
    QRect cells;
    for (const QItemSelectionRange &range : selection)
        cells |= QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom()));
    return cells;
}
