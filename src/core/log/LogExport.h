#pragma once
// The event log taken away: as tab-separated text for the clipboard, or as a
// CSV file for spreadsheets. The texts are made row by row while copying or
// saving and never kept, so the log itself stays at 32 bytes a row.

#include "core/log/EventLog.h"
#include "core/text/SpreadsheetCell.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>

class QIODevice;
class QTimeZone;

namespace core {

// One row's cells as the log shows them (time as hh:mm:ss), joined by tabs,
// each guarded as core/text/SpreadsheetCell.h says: the text is made to be
// pasted into a spreadsheet.
QString tabSeparatedRow(const LogEntry &entry, QChar timeSeparator);
// The most rows the clipboard is given. A full log as one text would take
// far more memory than the log itself (a few hundred MiB, and the
// clipboard's own copies again), and no spreadsheet takes more than about a
// million rows; at about 40 characters a row this is a few MiB. The CSV file
// is written row by row and holds every row.
inline constexpr std::size_t COPY_ROW_LIMIT = 100000;

// A header line of the column captions, then every row; each line ends in
// "\n". A log longer than rowLimit gives its newest rowLimit rows, after a
// line that says so (copyAllNote) above the header.
QString tabSeparatedLog(const EventLog &log, QChar timeSeparator, std::size_t rowLimit = COPY_ROW_LIMIT);
// What "Copy all" copies of a log of `rows` rows: empty while it copies them
// all, else "The newest N of M rows: ..." (no line end).
QString copyAllNote(std::size_t rows, std::size_t rowLimit = COPY_ROW_LIMIT);

// RFC 4180 CSV in UTF-8: a header line, then every row with its full date and
// time in zone, its cells guarded as core/text/SpreadsheetCell.h says; lines
// end in CRLF. False if the device took not every byte.
bool writeCsvLog(const EventLog &log, const QTimeZone &zone, QIODevice &out);

// ISO 8601 date and time in zone, with milliseconds and the offset from UTC:
// 2026-12-16T05:07:46.123+01:00 (UTC itself as +00:00).
QString isoDateTime(std::int64_t timeMs, const QTimeZone &zone);

} // namespace core
