#pragma once
// Draws and edits the units window's cells: a unit gone since the previous
// reading in the disabled text colour, an edited cell in bold, the status
// with an icon for its worst flag; a flag edited as on / off, an address in
// the settings dialog's address field, a host name in a line that refuses,
// as they are typed, the characters a unit cannot take and those past
// HOST_NAME_TYPING_LIMIT. The model keeps the rules; what an editor lets
// through that breaks them is not taken. A cell's tooltip quotes what units
// answered: it shows as plain text, never as markup.
//
// Every editor ends alike: Return takes the edit and leaves the focus on
// its cell, Tab and Shift+Tab take it and edit the next or previous cell,
// Escape takes it back, and the focus leaving the editor takes it.

#include "core/units/UnitNotes.h"
#include "ui/widgets/PlainToolTipDelegate.h"

#include <QIcon>

#include <array>

namespace ui {

class UnitsCellDelegate final : public PlainToolTipDelegate
{
    Q_OBJECT

public:
    explicit UnitsCellDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The icon the status column shows for a kind.
    QIcon statusIcon(core::StatusKind kind) const { return m_statusIcons[std::size_t(kind)]; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The address editor keeps its focus in one of its four octets, where
    // the view's own handling of an editor's keys never looks.
    bool addressPartEvent(QWidget &editor, QEvent *event);
    void finishAddressEdit(QWidget &editor, EndEditHint hint);

    std::array<QIcon, 4> m_statusIcons; // by StatusKind
};

} // namespace ui
