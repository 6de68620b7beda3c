/*
 * Draws cells and supplies editors for a view of UnitsTableModel, taking what it needs from the
 * model's roles and column numbers. createEditor picks a widget by the setting's kind;
 * setEditorData fills it and setModelData reads it back, both going by the widget's type, so a new
 * editor type needs a branch in all three. Events of the address editor's octets take a path of
 * their own: eventFilter hands them to addressPartEvent, and finishAddressEdit signals the view,
 * which calls setModelData to store the value.
 */
#include "ui/units/UnitsCellDelegate.h"

#include "core/settings/SettingTable.h"
#include "core/units/UnitsTableModel.h"
#include "ui/widgets/HostNameValidator.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/PlainToolTip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

namespace ui {
namespace {

using Model = core::UnitsTableModel;

// The order of the flag editor's choices.
const QStringList FLAG_CHOICES{QStringLiteral("on"), QStringLiteral("off")};

// The desktop theme's icon, or the style's standard one where the theme has none. It asks the
// application's style, so a QApplication must exist.
QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

} // namespace

// The icons are looked up once here, not at each paint. Each StatusKind value is an index into the
// array of four, so a new kind needs a larger array and an entry here.
UnitsCellDelegate::UnitsCellDelegate(QObject *parent)
    : PlainToolTipDelegate(parent)
{
    m_statusIcons[std::size_t(core::StatusKind::Conflict)] = themedIcon("dialog-warning", QStyle::SP_MessageBoxWarning);
    m_statusIcons[std::size_t(core::StatusKind::Incomplete)]
        = themedIcon("dialog-question", QStyle::SP_MessageBoxQuestion);
    m_statusIcons[std::size_t(core::StatusKind::ForeignSubnet)]
        = themedIcon("dialog-information", QStyle::SP_MessageBoxInformation);
    m_statusIcons[std::size_t(core::StatusKind::Ok)] = themedIcon("emblem-ok", QStyle::SP_DialogApplyButton);
}

void UnitsCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base goes first: it fills the font, palette and icon from the model, and would overwrite
    // changes made before it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(Model::MarkRole).toInt() == int(core::UnitMark::Gone)) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            option->palette.setColor(group, QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
    }
    if (index.data(Model::EditedRole).toBool())
        option->font.setBold(true);
    if (index.column() == Model::STATUS) {
        const int kind = index.data(Model::StatusKindRole).toInt();
        // The kind arrives as a plain int; one outside the array, such as -1 or 4, leaves the cell
        // without an added icon.
        if (kind >= 0 && std::size_t(kind) < m_statusIcons.size()) {
            option->icon = m_statusIcons[std::size_t(kind)];
            // Without this flag the style ignores option->icon.
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }
}

QWidget *UnitsCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // The index's column is used as the model's own, so a proxy in between must not move columns.
    const auto item = Model::itemOf(index.column());
    if (!item)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const core::SettingKind kind = core::kindOf(*item);
    if (kind == core::SettingKind::Flag) {
        auto *flag = new QComboBox(parent);
        flag->addItems(FLAG_CHOICES);
        return flag;
    }
    if (kind == core::SettingKind::HostName) {
        auto *name = new QLineEdit(parent);
        name->setFrame(false);
        name->setValidator(new HostNameValidator(name));
        return name;
    }
    auto *address = new IpAddressEdit(parent);
    // Keys and focus changes go to the octet, not to the editor around it, so each octet is
    // watched. The cast is needed because createEditor is const.
    for (QLineEdit *part : address->findChildren<QLineEdit *>())
        part->installEventFilter(const_cast<UnitsCellDelegate *>(this));
    return address;
}

bool UnitsCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *part = qobject_cast<QLineEdit *>(watched);
    // A host name's line edit has another parent, so its events go on to the base's handling.
    if (auto *editor = part ? qobject_cast<IpAddressEdit *>(part->parentWidget()) : nullptr)
        return addressPartEvent(*editor, event);
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool UnitsCellDelegate::addressPartEvent(QWidget &editor, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Moving between the octets is no leaving, nor is a menu opening.
        for (const QWidget *focus = QApplication::focusWidget(); focus; focus = focus->parentWidget())
            if (focus == &editor)
                return false;
        // Fetched before the edit ends, since closing lets the view dispose of the editor.
        QWidget *view = editor.parentWidget();
        finishAddressEdit(editor, NoHint);
        // Another window taking the focus: when this one is active again,
        // the table has it, not whatever follows the editor gone.
        if (view && static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
            view->setFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift is left out of this test, so Shift+Tab still reaches the cases below while Ctrl+Tab
    // goes on to the octet.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: finishAddressEdit(editor, SubmitModelCache); return true;
    case Qt::Key_Tab:
        finishAddressEdit(editor, key->modifiers() & Qt::ShiftModifier ? EditPreviousItem : EditNextItem);
        return true;
    case Qt::Key_Backtab: finishAddressEdit(editor, EditPreviousItem); return true;
    case Qt::Key_Escape: finishAddressEdit(editor, RevertModelCache); return true;
    default: return false;
    }
}

void UnitsCellDelegate::finishAddressEdit(QWidget &editor, EndEditHint hint)
{
    // The view gives the focus back to its cell only when the editor holds
    // it: the octet that has it now may not be the first, the editor's
    // focus proxy, and the focus would go on to the next control.
    if (hint != NoHint)
        editor.setFocus(Qt::OtherFocusReason);
    // The commit must precede the close, while the editor still holds its text. NoHint, from a
    // lost focus, commits too; only Escape's hint skips it.
    if (hint != RevertModelCache)
        Q_EMIT commitData(&editor);
    Q_EMIT closeEditor(&editor, hint);
}

void UnitsCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *flag = qobject_cast<QComboBox *>(editor)) {
        flag->setCurrentIndex(index.data(Qt::EditRole).toBool() ? 0 : 1);
    } else if (auto *name = qobject_cast<QLineEdit *>(editor)) {
        // A name a unit sent may be longer than a person may type, or hold
        // what none may type: it is shown whole, and typing cannot lengthen
        // it or add to what it holds.
        const QValidator *typingLimit = name->validator();
        // The line edit does not own its validator, so taking it off does not delete it.
        name->setValidator(nullptr);
        name->setText(index.data(Qt::EditRole).toString());
        name->setValidator(typingLimit);
    } else if (auto *address = qobject_cast<IpAddressEdit *>(editor)) {
        address->setText(index.data(Qt::EditRole).toString());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void UnitsCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Index 0 is "on" in FLAG_CHOICES, so it stores true and index 1 stores false, the reverse of
    // the mapping in setEditorData.
    if (auto *flag = qobject_cast<QComboBox *>(editor))
        model->setData(index, flag->currentIndex() == 0);
    else if (auto *name = qobject_cast<QLineEdit *>(editor))
        model->setData(index, name->text());
    else if (auto *address = qobject_cast<IpAddressEdit *>(editor))
        model->setData(index, address->text());
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace ui
