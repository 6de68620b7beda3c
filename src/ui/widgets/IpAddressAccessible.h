#pragma once
// How a screen reader sees IpAddressEdit: one editable text control whose
// text is the whole dotted address, its four parts inside it. A value set on
// a plain widget's accessible interface never reaches the platform's
// accessibility bus; a text interface does.

#include <QAccessibleWidget>

namespace ui {

class IpAddressEdit;

class IpAddressAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit IpAddressAccessible(IpAddressEdit *edit);

    // Makes Qt's accessibility use this for every IpAddressEdit; once is enough.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    // Read only: the parts are where the address is typed.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QString address() const;
};

} // namespace ui
