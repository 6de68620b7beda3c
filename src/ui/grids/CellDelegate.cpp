#include "ui/grids/CellDelegate.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui {
namespace {

QFont plain(QFont font)
{
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// A dotted frame on the outermost pixels of rect, every other pixel set.
void drawFocusFrame(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(color, 0);
    // Qt's DotLine leaves two pixels between dots; a focus frame has one.
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

CellDelegate::CellDelegate(std::vector<ColumnLook> columns, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_columns(std::move(columns))
{
}

ColumnLook CellDelegate::lookOf(int column) const
{
    return column >= 0 && std::size_t(column) < m_columns.size() ? m_columns[std::size_t(column)] : ColumnLook{};
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColumnLook look = lookOf(index.column());
    const QPalette &palette = option.palette;
    const QRect &rect = option.rect;
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    // The focused cell keeps its normal background: the focus frame marks it.
    const bool highlighted = option.state.testFlag(QStyle::State_Selected) && !focused;
    const QColor ink
        = look.ink.isValid() ? look.ink : palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    const QFont font = look.ink.isValid() ? plain(option.font) : option.font;

    painter->save();
    painter->fillRect(rect, palette.color(highlighted ? QPalette::Highlight : QPalette::Base));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QFontMetrics metrics(font);
        // Measuring lays the text out once more: only centring needs the width.
        const int width = look.alignment == TextAlignment::Left ? 0 : metrics.horizontalAdvance(text);
        const int x = cellTextX(rect.left(), rect.left() + rect.width(), width, look.alignment);
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        painter->setFont(font);
        painter->setPen(ink);
        // Qt places text by its baseline; the inset is to the text's top.
        painter->drawText(x, cellTextY(rect.top()) + metrics.ascent(), text);
        painter->restore();
    }
    if (focused)
        drawFocusFrame(*painter, rect, palette.color(QPalette::Text));
    painter->restore();
}

} // namespace ui
