#pragma once
// What apply shows: a line per row as it ends, the order units move in, the
// units that changed unasked, a summary; or all of it as one JSON document.
// Text from outside (names, host names, the plan's notes) is escaped for a
// terminal here.

#include "core/apply/ApplyReport.h"
#include "core/apply/PlanApplier.h"
#include "core/plan/PlanReading.h"

#include <string>
#include <vector>

namespace ctl {

struct ApplyRun {
    std::string planFile;
    const core::PlanReading *reading = nullptr;
    const core::ApplyPlan *plan = nullptr;
    const std::vector<core::FleetUnit> *inventory = nullptr;
    const std::vector<core::CollateralFinding> *collateral = nullptr;
    bool dryRun = false;
};

// "PLAN:3: the MAC ... has a row already", one line each, escaped.
std::string planNotesText(const std::string &planFile, const std::vector<core::PlanNote> &notes, std::string_view kind);

// A row's line as it ends, or as a dry run would leave it.
std::string rowLine(const ApplyRun &run, std::size_t row);
// "order: AB-CD-EF-00-00-02 (ip 10.0.0.2 -> 10.0.0.9), then ..."; empty
// when nothing is to be sent.
std::string orderLine(const ApplyRun &run);
// Each unit that changed unasked and, when the run stopped, where they
// answer now.
std::string collateralText(const ApplyRun &run, const core::ApplyReport &report);
std::string summaryLine(const ApplyRun &run, const core::ApplyReport &report);
// The row's result cell: as the applier left it, or, in a dry run, what
// would be sent ("would-apply: hostname ...").
std::string resultCell(const ApplyRun &run, std::size_t row);

std::string applyJson(const ApplyRun &run, const core::ApplyReport &report, int exitCode);
// The plan refused: its problems and warnings.
std::string refusedPlanJson(const std::string &planFile, const core::PlanReading &reading);

} // namespace ctl
