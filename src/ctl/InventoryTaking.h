#pragma once
// An inventory as inventory and apply take it: the discovery through every
// interface, its answers collected for the wait, then every unit that
// answered read at once.

#include "core/fleet/FleetUnit.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {
class UnitSession;
}

namespace ctl {

struct Inventory {
    std::vector<core::FleetUnit> units; // in the order inventoryOrder gives
    std::chrono::steady_clock::time_point discoverySent;
    // When the last answer of the reading came; empty when none did.
    std::optional<std::chrono::steady_clock::time_point> lastAnswer;
    std::size_t retries = 0; // queries asked a second time
};

// Where the unit answered, for a terminal: "10.0.0.3 on eth0".
std::string unitPlaceText(const core::FleetUnit &unit);

Inventory takeInventory(core::UnitSession &session, std::chrono::milliseconds wait);

} // namespace ctl
