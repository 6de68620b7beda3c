/*
 * Turns an event log into text in two forms: one tab-separated string for the clipboard, and CSV
 * lines written to a device as they are made. Header and rows both walk LOG_COLUMNS in the same
 * order, which keeps captions above their cells. The clipboard text is cut to the newest rows and
 * says so in a first line; the CSV path takes every row and stops at the first failed write.
 */
#include "core/log/LogExport.h"

#include "core/log/LogColumns.h"
#include "core/text/SpreadsheetCell.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace core {
namespace {

constexpr QChar TAB = u'\t';
constexpr QChar CSV_SEPARATOR = u',';
const QString CSV_LINE_END = QStringLiteral("\r\n");
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MINUTES_PER_HOUR = 60;

// Sign and size are handled apart, so the minus stands once in front: -12600 seconds become 210
// minutes and then "-03:30". Seconds short of a full minute are dropped.
QString utcOffset(int offsetSeconds)
{
    const QChar sign = offsetSeconds < 0 ? u'-' : u'+';
    const int minutes = std::abs(offsetSeconds) / SECONDS_PER_MINUTE;
    return sign
           + QStringLiteral("%1:%2")
                 .arg(minutes / MINUTES_PER_HOUR, 2, 10, QLatin1Char('0'))
                 .arg(minutes % MINUTES_PER_HOUR, 2, 10, QLatin1Char('0'));
}

QStringList captions()
{
    QStringList texts;
    for (const LogColumn column : LOG_COLUMNS)
        texts << logColumnCaption(column);
    return texts;
}

QString csvCellText(const LogEntry &entry, LogColumn column, const QTimeZone &zone)
{
    // A spreadsheet sorts and reckons with the whole date and time; the
    // log's hh:mm:ss would lose the day.
    if (column == LogColumn::Time)
        return isoDateTime(entry.timeMs, zone);
    return logCellText(entry, column, QChar());
}

bool writeCsvLine(QIODevice &out, const QStringList &texts)
{
    QStringList fields;
    for (const QString &text : texts)
        fields << csvField(text);
    // Compared in UTF-8 bytes, not characters; an error (-1) and a short write both count as
    // failure.
    const QByteArray line = (fields.join(CSV_SEPARATOR) + CSV_LINE_END).toUtf8();
    return out.write(line) == line.size();
}

} // namespace

QString tabSeparatedRow(const LogEntry &entry, QChar timeSeparator)
{
    QStringList cells;
    for (const LogColumn column : LOG_COLUMNS)
        cells << clipboardCell(logCellText(entry, column, timeSeparator));
    return cells.join(TAB);
}

QString tabSeparatedLog(const EventLog &log, QChar timeSeparator, std::size_t rowLimit)
{
    const QString note = copyAllNote(log.size(), rowLimit);
    QString text = note.isEmpty() ? QString() : note + u'\n';
    text += captions().join(TAB) + u'\n';
    // Subtracting the smaller number keeps the unsigned start from wrapping: 250 rows with a limit
    // of 100 start at row 150, 40 rows at row 0.
    for (std::size_t row = log.size() - std::min(log.size(), rowLimit); row < log.size(); ++row)
        text += tabSeparatedRow(log.at(row), timeSeparator) + u'\n';
    return text;
}

QString copyAllNote(std::size_t rows, std::size_t rowLimit)
{
    if (rows <= rowLimit)
        return {};
    return QStringLiteral("The newest %1 of %2 rows: “Save as CSV…” saves them all").arg(rowLimit).arg(rows);
}

bool writeCsvLog(const EventLog &log, const QTimeZone &zone, QIODevice &out)
{
    if (!writeCsvLine(out, captions()))
        return false;
    for (std::size_t row = 0; row < log.size(); ++row) {
        const LogEntry entry = log.at(row);
        QStringList texts;
        for (const LogColumn column : LOG_COLUMNS)
            texts << csvCellText(entry, column, zone);
        if (!writeCsvLine(out, texts))
            return false;
    }
    return true;
}

QString isoDateTime(std::int64_t timeMs, const QTimeZone &zone)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timeMs, zone);
    // The offset is the one in force at that moment, so rows on either side of a clock change can
    // carry different offsets.
    return QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + utcOffset(local.offsetFromUtc());
}

} // namespace core
