#include "core/log/LogTime.h"

#include <QLocale>

namespace core {

QString formatLogTime(const QTime &time, QChar separator)
{
    const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return twoDigits(time.hour()) + separator + twoDigits(time.minute()) + separator + twoDigits(time.second());
}

QChar localeTimeSeparator()
{
    // The first character of the short time format that is not a pattern
    // letter, a quote or a blank is the separator.
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return u':';
}

} // namespace core
