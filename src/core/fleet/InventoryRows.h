#pragma once
// The rows of an inventory: one per unit read, keyed by MAC, each with what
// its status says about it, alike in pellar-ctl and in the units window.

#include "core/fleet/FleetUnit.h"

#include <string>
#include <vector>

namespace core {

// Units with a MAC first, in the order of their MACs; then those whose MAC
// did not answer, by address and interface.
std::vector<FleetUnit> inventoryOrder(std::vector<FleetUnit> units);

// "ok", or the flags separated by spaces: "conflict(2) foreign-subnet",
// "incomplete:ntp,ntp_server".
std::string statusText(const FleetUnit &unit);

// The items that did not answer, in the order SHOWN_ITEMS shows them.
std::vector<SettingItem> unansweredItems(const FleetUnit &unit);

// The flags' names alone, in the same order: conflict, foreign-subnet, incomplete.
std::vector<std::string> flagNames(const FleetUnit &unit);

} // namespace core
