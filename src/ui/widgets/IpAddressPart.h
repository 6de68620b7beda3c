#pragma once
// One octet of IpAddressEdit. It takes digits only, corrects a value above 255
// to 255, and reports the keys that cross into a neighbouring octet to its
// owner, which alone knows the neighbours.

#include <QLineEdit>

namespace ui {

class IpAddressPart final : public QLineEdit
{
    Q_OBJECT

public:
    explicit IpAddressPart(QWidget *parent);
    Q_DISABLE_COPY_MOVE(IpAddressPart)

    // The owner calls this after moving here because the previous octet was
    // full: the "." that users type there out of habit must not skip this one.
    void swallowNextDot();

Q_SIGNALS:
    void filled(); // the last digit an octet can hold was typed
    void dotTyped();
    void leftAtStart(); // Backspace or Left with the cursor before the first digit
    void rightAtEnd();  // Right with the cursor after the last digit
    void addressPasted(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void pasteAddressOrDigits();
    void reportIfFilled(const QString &text);

    bool m_swallowNextDot = false;
};

} // namespace ui
