#pragma once
// What applying a plan to the units an inventory read would do, decided
// before anything is sent: for each row, the unit it names (by MAC), the
// settings it would hold, and whether it is sent at all; and the order in
// which units move, so that none takes an address another still holds.
// Window-free and sends nothing: a dry run and a preview are this alone.

#include "core/apply/RowResult.h"
#include "core/fleet/FleetUnit.h"
#include "core/plan/PlanReading.h"
#include "core/settings/SettingTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

struct PlannedUnit {
    std::size_t planRow = 0;          // in the plan's rows
    std::optional<std::size_t> unit;  // in the inventory, when found
    UnitSettings before;              // as the inventory read it
    UnitSettings after;               // with the row's values over it
    std::vector<SettingItem> changes; // in SETTABLE_ITEMS' order
    // Pending for a unit to be sent its settings; otherwise why not.
    RowResult result;
    // Some or all of its setting messages left, whatever its result says
    // now (a unit applied may be found changed unasked afterwards).
    bool sent = false;
    bool toApply() const { return result.outcome == RowOutcome::Pending; }
};

struct ApplyPlan {
    std::vector<PlannedUnit> rows; // in the plan's order
    // The rows to send, a unit whose address another takes before that one.
    std::vector<std::size_t> order;
};

// A row that breaks a rule of the plan itself (PlanRules.h) is refused
// first: a plan file's rows met those rules as the file was read, the units
// window's edits meet them here. Rows the inventory does not know are not
// found; units whose address several answer at, or that were read in part,
// are refused, as are new addresses another unit holds and does not give
// up first (two units that would swap included), and addresses that name
// the subnet they are in.
ApplyPlan planApplication(const std::vector<PlanRow> &rows, const std::vector<FleetUnit> &inventory);

// The settable items in which two readings differ, in SETTABLE_ITEMS' order.
std::vector<SettingItem> differences(const UnitSettings &from, const UnitSettings &to);
// `hostname "unit3" -> "cam-north", ip 10.0.0.3 -> 10.0.0.30` (UTF-8,
// unescaped).
std::string changesText(const UnitSettings &from, const UnitSettings &to, const std::vector<SettingItem> &items);

// Where a unit is read back once it holds these settings: at its new IP when
// it is given one, at the address it answered at otherwise; none with DHCP
// turned on, as its new address is the DHCP server's to give.
std::optional<Ipv4Address> readBackAddress(const FleetUnit &unit, const UnitSettings &before,
                                           const UnitSettings &after);

} // namespace core
