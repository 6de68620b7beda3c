#pragma once
// A plan written back with each row's result: its header and cells as the
// file held them, and a `result` column (filled in place when the plan
// already has one, as a results file used as a plan does). The plan's
// separator, UTF-8 with a byte-order mark so that a spreadsheet takes it as
// UTF-8, CRLF, every cell guarded as every CSV the program writes.

#include "core/plan/PlanReading.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace core {

// results: one per row of the reading, in its order (UTF-8).
QByteArray planResultsCsv(const PlanReading &reading, const std::vector<std::string> &results);

} // namespace core
