#include "ui/ListTexts.h"

#include "core/log/EventLog.h"
#include "core/log/LogTime.h"
#include "core/session/UnitList.h"

#include <QDateTime>

namespace ui {

UnitListTexts::UnitListTexts(const core::UnitList &units)
    : m_units(units)
{
}

QString UnitListTexts::text(int column, int row) const
{
    if (row < 0 || std::size_t(row) >= m_units.size())
        return {};
    const core::ListedUnit &unit = m_units.at(std::size_t(row));
    switch (column) {
    case ADDRESS: return QString::fromStdString(unit.address.text());
    case SOURCE_PORT: return QString::number(unit.sourcePort);
    case LOCAL_PORT: return QString::number(unit.localPort);
    default: return {};
    }
}

EventLogTexts::EventLogTexts(const core::EventLog &log, QChar timeSeparator)
    : m_log(log)
    , m_timeSeparator(timeSeparator)
{
}

QString EventLogTexts::text(int column, int row) const
{
    if (row < 0 || std::size_t(row) >= m_log.size())
        return {};
    const core::LogEntry entry = m_log.at(std::size_t(row));
    switch (column) {
    case TIME: return core::formatLogTime(QDateTime::fromMSecsSinceEpoch(entry.timeMs).time(), m_timeSeparator);
    case SENDER: return QString::fromStdString(entry.sender.text());
    case PORT: return QString::number(entry.senderPort);
    case MESSAGE: return QString::fromLatin1(entry.message.data(), qsizetype(entry.message.size()));
    default: return {};
    }
}

} // namespace ui
