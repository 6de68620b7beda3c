#pragma once
// What a run of a plan came to, counted and told once for every face: how
// many rows ended how, how many were sent their settings, and each unit that
// changed unasked, with whose settings it likely took and where it answers
// now. Texts are UTF-8 and unescaped: each face escapes them for where it
// shows them.

#include "core/apply/ApplyPlanning.h"
#include "core/apply/CollateralFinding.h"
#include "core/fleet/FleetUnit.h"
#include "core/message/UnitMessage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

struct ChangedUnasked {
    std::size_t unit = 0; // in the inventory
    MacAddress mac{};
    std::optional<std::size_t> row; // its row in the plan, when it has one
    std::string change;             // what changed
    std::optional<MacAddress> likelyCause;
    // Collateral, with the change and its likely cause as its detail: what
    // its row, or a unit outside the plan, shows.
    RowResult result;
    std::optional<Whereabouts> now; // none while it was not looked for
    // "AB-CD-EF-00-00-12 now answers at 10.0.0.11, beside AB-CD-EF-00-00-11";
    // empty while it was not looked for.
    std::string whereNow;
};

struct ApplyReport {
    std::size_t rows = 0;
    std::size_t toSend = 0;  // the rows of the order of sending
    std::size_t sent = 0;    // rows some or all of whose setting messages left
    std::size_t applied = 0; // rows applied and, where they could be, read back as sent
    // Each outcome with its count of rows, in the order the plan's rows
    // first show it.
    std::vector<std::pair<RowOutcome, std::size_t>> outcomes;
    std::vector<ChangedUnasked> changedUnasked; // in the order they were found
    bool stopped = false; // by a unit that changed unasked
};

ApplyReport applyReport(const ApplyPlan &plan, const std::vector<FleetUnit> &inventory,
                        const std::vector<CollateralFinding> &findings, bool stopped);

// "likely the settings sent to AB-CD-EF-00-00-02".
std::string likelyCauseText(const MacAddress &cause);
// A collateral row's detail: "hostname ... -> ...; likely the settings sent to ...".
std::string collateralDetail(const std::string &change, const std::optional<MacAddress> &cause);
// "3 rows: 1 applied, 2 collateral"; the rows still pending under the name
// given (a dry run's would-apply).
std::string rowCountsText(const ApplyReport &report, std::string_view pendingName);
// Where a unit that changed unasked answered after the run, for the
// technician to recover it.
std::string whereNowText(const MacAddress &mac, const Whereabouts &now, const std::vector<FleetUnit> &inventory);

} // namespace core
