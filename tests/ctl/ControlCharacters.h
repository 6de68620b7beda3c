#pragma once
// Whether pellar-ctl's output could act on a terminal: what it writes of
// names from outside must reach it as visible text.

#include "core/text/Utf8.h"

#include <QByteArray>
#include <QString>

#include <string_view>

// Empty when the output is UTF-8 without a control character other than its
// line ends (CRLF for CSV); else the first offender.
inline QString controlIn(const QByteArray &output, bool crlf)
{
    if (!core::isValidUtf8(std::string_view(output.constData(), std::size_t(output.size()))))
        return QStringLiteral("not UTF-8");
    const QString text = QString::fromUtf8(output);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t character = text[at].unicode();
        const bool lineEnd = character == u'\n' && (!crlf || (at > 0 && text[at - 1] == u'\r'));
        const bool crlfStart = crlf && character == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n';
        const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
        if (control && !lineEnd && !crlfStart)
            return QStringLiteral("U+%1 at %2 in\n").arg(int(character), 4, 16, QLatin1Char('0')).arg(at)
                   + QString::fromUtf8(output);
    }
    return {};
}
