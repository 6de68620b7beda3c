/*
 * Answers accessibility queries by reading the edit's text afresh on each call, so no copy can go
 * stale. Once install() has registered the factory, Qt calls it to make the interface and reaches
 * the text methods through interface_cast. Selection and cursor queries get fixed answers, and
 * their setters do nothing.
 */
#include "ui/widgets/IpAddressAccessible.h"

#include "ui/widgets/IpAddressEdit.h"

#include <mutex>

namespace ui {
namespace {

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(IpAddressEdit::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new IpAddressAccessible(static_cast<IpAddressEdit *>(object));
    // Null lets Qt try its other factories.
    return nullptr;
}

} // namespace

IpAddressAccessible::IpAddressAccessible(IpAddressEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

void IpAddressAccessible::install()
{
    // Each IpAddressEdit constructor calls install().
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(makeInterface); });
}

void *IpAddressAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base at its own offset, so the cast must come before the
    // conversion to void *.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString IpAddressAccessible::address() const
{
    return static_cast<const IpAddressEdit *>(widget())->text();
}

QString IpAddressAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value)
        return address();
    return QAccessibleWidget::text(kind);
}

void IpAddressAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int IpAddressAccessible::selectionCount() const
{
    return 0;
}

void IpAddressAccessible::addSelection(int, int) {}

void IpAddressAccessible::removeSelection(int) {}

void IpAddressAccessible::setSelection(int, int, int) {}

int IpAddressAccessible::cursorPosition() const
{
    return 0;
}

void IpAddressAccessible::setCursorPosition(int) {}

QString IpAddressAccessible::text(int startOffset, int endOffset) const
{
    const QString whole = address();
    if (startOffset < 0 || endOffset < startOffset || startOffset > whole.size())
        return {};
    return whole.mid(startOffset, endOffset - startOffset);
}

int IpAddressAccessible::characterCount() const
{
    return int(address().size());
}

QRect IpAddressAccessible::characterRect(int) const
{
    return {};
}

int IpAddressAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void IpAddressAccessible::scrollToSubstring(int, int) {}

QString IpAddressAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // No attributes, reported as one run over the whole text.
    return {};
}

} // namespace ui
