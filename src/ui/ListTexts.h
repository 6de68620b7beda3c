#pragma once
// The core's unit list and event log as the main window's grids show them:
// texts made only for the cells being painted.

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
    enum Column { TIME, SENDER, PORT, MESSAGE, COLUMN_COUNT };

    // The time shows hours, minutes and seconds joined by timeSeparator.
    EventLogTexts(const core::EventLog &log, QChar timeSeparator);
    QString text(int column, int row) const override;

private:
    const core::EventLog &m_log;
    QChar m_timeSeparator;
};

} // namespace ui
