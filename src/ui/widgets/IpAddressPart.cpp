#include "ui/widgets/IpAddressPart.h"

#include "ui/widgets/IpAddressText.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <utility>

namespace ui {

namespace {

// Digits only; a value above 255 becomes 255 rather than being refused, so
// that a slip on the third digit still leaves a valid octet and moves on.
class OctetValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override
    {
        if (!std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return Invalid;
        if (input.size() > core::MAX_OCTET_DIGITS || input.toInt() > core::MAX_OCTET_VALUE) {
            input = QString::number(core::MAX_OCTET_VALUE);
            position = static_cast<int>(input.size());
        }
        return Acceptable;
    }
};

} // namespace

IpAddressPart::IpAddressPart(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    // The owner paints one panel behind all four parts; a part's own panel
    // would show its rounded corners against the separators.
    QPalette transparentBase = palette();
    transparentBase.setBrush(QPalette::Base, Qt::transparent);
    setPalette(transparentBase);
    setAlignment(Qt::AlignCenter);
    setMaxLength(core::MAX_OCTET_DIGITS);
    setValidator(new OctetValidator(this));
    connect(this, &QLineEdit::textEdited, this, &IpAddressPart::reportIfFilled);
}

void IpAddressPart::swallowNextDot()
{
    m_swallowNextDot = true;
}

void IpAddressPart::keyPressEvent(QKeyEvent *event)
{
    const bool swallowDot = std::exchange(m_swallowNextDot, false);
    if (event->matches(QKeySequence::Paste)) {
        pasteAddressOrDigits();
        event->accept();
        return;
    }
    if (event->text() == OCTET_SEPARATOR) {
        if (!swallowDot)
            Q_EMIT dotTyped();
        event->accept();
        return;
    }
    const bool plainKey = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plainKey && !hasSelectedText()) {
        const int key = event->key();
        if ((key == Qt::Key_Backspace || key == Qt::Key_Left) && cursorPosition() == 0) {
            Q_EMIT leftAtStart();
            event->accept();
            return;
        }
        if (key == Qt::Key_Right && cursorPosition() == text().size()) {
            Q_EMIT rightAtEnd();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void IpAddressPart::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste goes straight to QLineEdit::paste, which would refuse a
    // whole address; route it through the same path as the paste key. The
    // entry is known only by that connection: its text is translated, and Qt
    // 6.4 makes it with the string-based connect.
    for (QAction *action : menu->actions()) {
        const bool isPaste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste)
                             || disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        if (isPaste)
            connect(action, &QAction::triggered, this, &IpAddressPart::pasteAddressOrDigits);
    }
    menu->exec(event->globalPos());
}

void IpAddressPart::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The owner draws the one frame around all four octets.
    parentWidget()->update();
}

void IpAddressPart::focusOutEvent(QFocusEvent *event)
{
    m_swallowNextDot = false;
    // Leading zeros are kept while typing so that "001" fills the octet and
    // moves on; once the user leaves, the octet shows its plain number.
    if (!text().isEmpty()) {
        const QString plain = QString::number(octetFromText(text()));
        if (plain != text())
            setText(plain);
    }
    QLineEdit::focusOutEvent(event);
    parentWidget()->update();
}

void IpAddressPart::pasteAddressOrDigits()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    if (isDottedNumbers(pasted))
        Q_EMIT addressPasted(pasted);
    else
        paste();
}

void IpAddressPart::reportIfFilled(const QString &text)
{
    if (text.size() == core::MAX_OCTET_DIGITS && cursorPosition() == core::MAX_OCTET_DIGITS)
        Q_EMIT filled();
}

} // namespace ui
