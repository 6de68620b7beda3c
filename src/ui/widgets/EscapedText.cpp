/*
 * Escapes text through core::terminalUtf8, the QString overload converting to UTF-8 first and
 * delegating.
 */
#include "ui/widgets/EscapedText.h"

#include "core/text/TerminalText.h"

namespace ui {

QString escapedText(std::string_view utf8)
{
    return QString::fromStdString(core::terminalUtf8(utf8));
}

QString escapedText(const QString &text)
{
    return escapedText(text.toStdString());
}

} // namespace ui
