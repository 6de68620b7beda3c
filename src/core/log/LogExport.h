#pragma once
// The event log taken away: as tab-separated text for the clipboard, or as a
// CSV file for spreadsheets. The texts are made row by row while copying or
// saving and never kept, so the log itself stays at 32 bytes a row.

#include "core/log/EventLog.h"

#include <QChar>
#include <QString>

#include <cstdint>

class QIODevice;
class QTimeZone;

namespace core {

// One row's cells as the log shows them (time as hh:mm:ss), joined by tabs.
// Tabs and line breaks in the message become spaces, so that the text
// stays one row of four cells wherever it is pasted.
QString tabSeparatedRow(const LogEntry &entry, QChar timeSeparator);
// A header line of the column captions, then every row; each line ends in "\n".
QString tabSeparatedLog(const EventLog &log, QChar timeSeparator);

// RFC 4180 CSV in UTF-8: a header line, then every row with its full date and
// time in zone; lines end in CRLF. False if the device took not every byte.
bool writeCsvLog(const EventLog &log, const QTimeZone &zone, QIODevice &out);
// One CSV field: a text that a spreadsheet would take for a formula gets a
// leading "'"; one with a comma, a quote or a line break is quoted.
QString csvField(const QString &text);

// ISO 8601 date and time in zone, with milliseconds and the offset from UTC:
// 2026-12-16T05:07:46.123+01:00 (UTC itself as +00:00).
QString isoDateTime(std::int64_t timeMs, const QTimeZone &zone);

} // namespace core
