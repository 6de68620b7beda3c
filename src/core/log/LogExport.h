#pragma once
// The event log taken away: as tab-separated text for the clipboard, or as a
// CSV file for spreadsheets. The texts are made row by row while copying or
// saving and never kept, so the log itself stays at 32 bytes a row.

#include "core/log/EventLog.h"
#include "core/text/SpreadsheetCell.h"

#include <QChar>
#include <QString>

#include <cstdint>

class QIODevice;
class QTimeZone;

namespace core {

// One row's cells as the log shows them (time as hh:mm:ss), joined by tabs,
// each guarded as core/text/SpreadsheetCell.h says: the text is made to be
// pasted into a spreadsheet.
QString tabSeparatedRow(const LogEntry &entry, QChar timeSeparator);
// A header line of the column captions, then every row; each line ends in "\n".
QString tabSeparatedLog(const EventLog &log, QChar timeSeparator);

// RFC 4180 CSV in UTF-8: a header line, then every row with its full date and
// time in zone, its cells guarded as core/text/SpreadsheetCell.h says; lines
// end in CRLF. False if the device took not every byte.
bool writeCsvLog(const EventLog &log, const QTimeZone &zone, QIODevice &out);

// ISO 8601 date and time in zone, with milliseconds and the offset from UTC:
// 2026-12-16T05:07:46.123+01:00 (UTC itself as +00:00).
QString isoDateTime(std::int64_t timeMs, const QTimeZone &zone);

} // namespace core
