#pragma once
// The event log's four columns: their captions and each cell's text as the
// log shows it. The grid on screen and the copies taken from it share these,
// so that what is copied reads as what was seen.

#include "core/log/EventLog.h"

#include <QChar>
#include <QString>

#include <array>

namespace core {

enum class LogColumn { Time, Sender, Port, Message };
inline constexpr std::array<LogColumn, 4> LOG_COLUMNS{LogColumn::Time, LogColumn::Sender, LogColumn::Port,
                                                      LogColumn::Message};

// The caption over the column: "Time", "Unit IP", "Port", "Message".
QString logColumnCaption(LogColumn column);

// The time as hh:mm:ss joined by timeSeparator, the sender dotted, the port
// in decimal, the message's bytes read as Latin-1.
QString logCellText(const LogEntry &entry, LogColumn column, QChar timeSeparator);

} // namespace core
