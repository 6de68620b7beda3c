#pragma once
// A plan: the settings a person wants each unit, known by its MAC, to take,
// as read from a CSV file (an inventory file edited by hand or through a
// spreadsheet). Reading it sends nothing and knows no unit: what a row asks
// is checked against the units later, when the plan is applied.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <QByteArray>
#include <QChar>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Past these, a file is no plan a person edited: it is refused rather than
// read, so that any bytes cost bounded time and memory.
inline constexpr qsizetype PLAN_FILE_BYTE_LIMIT = 16 * 1024 * 1024;
inline constexpr std::size_t PLAN_ROW_LIMIT = 100'000;
inline constexpr qsizetype PLAN_CELL_LIMIT = 1'000;
// Problems past this many are counted in one last note, not listed: a person
// fixes a file from its first problems, and a file of garbage would list
// millions.
inline constexpr std::size_t PLAN_PROBLEM_LIMIT = 1'000;

// One unit's row: the changes it asks of the unit its MAC names. A value
// left out (an empty cell, or no such column) keeps what the unit holds.
struct PlanRow : SettingChanges {
    int line = 0; // the file line the row begins on, from 1
    MacAddress mac{};
    // The row's cells as the file holds them, for whoever writes the plan
    // back with a result beside each row.
    QStringList cells;
};

// A warning or a problem. Its text quotes the file (cut short when long) as
// UTF-8, unescaped: whoever shows it escapes it for where it goes.
struct PlanNote {
    int line = 0;
    std::string text;
};

struct PlanReading {
    QStringList header; // the header's cells as the file holds them
    QChar separator = u',';
    std::vector<PlanRow> rows; // in the file's order; empty when refused
    std::vector<PlanNote> warnings;
    std::vector<PlanNote> problems; // in the file's order; any refuses the plan
    bool refused() const { return !problems.empty(); }
};

PlanReading readPlan(const QByteArray &fileBytes);

} // namespace core
