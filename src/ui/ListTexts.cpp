/*
 * Makes a cell's text on request from the core's unit list or event log. Both classes keep only a
 * reference, so the list or log must outlive them, and a change there shows at the next call.
 */
#include "ui/ListTexts.h"

#include "core/log/EventLog.h"
#include "core/log/LogColumns.h"
#include "core/session/UnitList.h"

namespace ui {

UnitListTexts::UnitListTexts(const core::UnitList &units)
    : m_units(units)
{
}

QString UnitListTexts::text(int column, int row) const
{
    // A row equal to size(), just past the last unit, gives an empty text.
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
    // The column check also keeps the index into LOG_COLUMNS within its bounds.
    if (row < 0 || std::size_t(row) >= m_log.size() || column < 0 || column >= COLUMN_COUNT)
        return {};
    return core::logCellText(m_log.at(std::size_t(row)), core::LOG_COLUMNS[std::size_t(column)], m_timeSeparator);
}

} // namespace ui
