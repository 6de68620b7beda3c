#pragma once
// The rows of an inventory: one per unit read, keyed by MAC, each with what
// its status says about it.

#include "core/fleet/FleetUnit.h"

#include <string>
#include <vector>

namespace ctl {

// Units with a MAC first, in the order of their MACs; then those whose MAC
// did not answer, by address and interface.
std::vector<core::FleetUnit> inventoryOrder(std::vector<core::FleetUnit> units);

// "ok", or the flags separated by spaces: "conflict(2) foreign-subnet",
// "incomplete:ntp,ntp_server".
std::string statusText(const core::FleetUnit &unit);

// The items that did not answer, in the order pellar-ctl shows items.
std::vector<core::SettingItem> unansweredItems(const core::FleetUnit &unit);

// The flags' names alone, in the same order: conflict, foreign-subnet, incomplete.
std::vector<std::string> flagNames(const core::FleetUnit &unit);

} // namespace ctl
