#pragma once
// An inventory on pellar-ctl's output: aligned columns for people, CSV with a
// fixed header for spreadsheets (and, edited, as a plan), and JSON.

#include "core/fleet/FleetUnit.h"
#include "core/fleet/InventoryCsv.h"

#include <string>
#include <vector>

namespace ctl {

// Each takes the rows in the order they are written.
std::string inventoryTable(const std::vector<core::FleetUnit> &units);
using core::inventoryCsv;
std::string inventoryJson(const std::vector<core::FleetUnit> &units);

} // namespace ctl
