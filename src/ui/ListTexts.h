#pragma once
// The core's unit list and event log as the main window's grids show them:
// texts made only for the cells being painted.

#include "core/log/LogColumns.h"
#include "ui/widgets/TextGrid.h"

#include <QChar>

namespace core {
class EventLog;
class UnitList;
} // namespace core

namespace ui {

class UnitListTexts final : public GridTexts
{
public:
    enum Column { ADDRESS, SOURCE_PORT, LOCAL_PORT, COLUMN_COUNT };

    explicit UnitListTexts(const core::UnitList &units);
    QString text(int column, int row) const override;

private:
    const core::UnitList &m_units;
};

class EventLogTexts final : public GridTexts
{
public:
    enum Column {
        TIME = int(core::LogColumn::Time),
        SENDER = int(core::LogColumn::Sender),
        PORT = int(core::LogColumn::Port),
        MESSAGE = int(core::LogColumn::Message),
        COLUMN_COUNT = int(core::LOG_COLUMNS.size())
    };

    // The time shows hours, minutes and seconds joined by timeSeparator.
    EventLogTexts(const core::EventLog &log, QChar timeSeparator);
    QString text(int column, int row) const override;

private:
    const core::EventLog &m_log;
    QChar m_timeSeparator;
};

} // namespace ui
