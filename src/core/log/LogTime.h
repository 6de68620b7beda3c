#pragma once

#include <QChar>
#include <QString>
#include <QTime>

namespace core {

// The event log's time: hours 00 to 23, minutes and seconds, two digits each,
// joined by the locale's time separator.
QString formatLogTime(const QTime &time, QChar separator);

// The time separator of the user's locale (":" in most).
QChar localeTimeSeparator();

} // namespace core
