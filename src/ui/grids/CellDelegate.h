#pragma once
// Paints a grid's cells whole, as the windows have always painted them: the
// cell filled, its text at a 2-pixel inset, left or centred, cut at the
// cell's edges; a selected cell highlighted unless it is the focused one,
// which keeps its background and gets a dotted frame instead. The style
// paints nothing of a cell: it would add a focus frame of its own.

#include "ui/widgets/CellText.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <vector>

namespace ui {

struct ColumnLook {
    TextAlignment alignment = TextAlignment::Left;
    // Invalid: the palette's text colour, the highlighted one when selected.
    // A column with an ink of its own keeps it when selected, and its text
    // is never bold, italic, underlined or struck out.
    QColor ink;
};

class CellDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CellDelegate(std::vector<ColumnLook> columns, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ColumnLook lookOf(int column) const;

    std::vector<ColumnLook> m_columns;
};

} // namespace ui
