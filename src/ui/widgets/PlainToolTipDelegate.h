#pragma once
// A view's cells whose tooltips quote text from outside: each shows as
// plain text, never as markup (PlainToolTip.h), whatever the model gives.

#include <QStyledItemDelegate>

namespace ui {

class PlainToolTipDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace ui
