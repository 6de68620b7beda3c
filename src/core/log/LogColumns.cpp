/*
 * Gives each log column its caption and turns an entry's stored values into the text of one cell.
 */
#include "core/log/LogColumns.h"

#include "core/log/LogTime.h"

#include <QDateTime>

namespace core {

QString logColumnCaption(LogColumn column)
{
    switch (column) {
    case LogColumn::Time: return QStringLiteral("Time");
    case LogColumn::Sender: return QStringLiteral("Unit IP");
    case LogColumn::Port: return QStringLiteral("Port");
    case LogColumn::Message: return QStringLiteral("Message");
    }
    return {};
}

QString logCellText(const LogEntry &entry, LogColumn column, QChar timeSeparator)
{
    switch (column) {
    // The milliseconds become local time, so the text follows the system's time zone; the date is
    // dropped.
    case LogColumn::Time: return formatLogTime(QDateTime::fromMSecsSinceEpoch(entry.timeMs).time(), timeSeparator);
    case LogColumn::Sender: return QString::fromStdString(entry.sender.text());
    case LogColumn::Port: return QString::number(entry.senderPort);
    // The size is passed along because the view's bytes have no terminating null.
    case LogColumn::Message: return QString::fromLatin1(entry.message.data(), qsizetype(entry.message.size()));
    }
    return {};
}

} // namespace core
