#pragma once
// An inventory on pellar-ctl's output: aligned columns for people, CSV with a
// fixed header for spreadsheets (and, edited, as a plan), and JSON.

#include "core/fleet/FleetUnit.h"

#include <string>
#include <string_view>
#include <vector>

namespace ctl {

// The CSV header, in this order, exactly: scripts and plans read it by name.
inline constexpr std::string_view INVENTORY_CSV_HEADER
    = "mac,address,interface,name,dhcp,ntp,hostname,ip,netmask,gateway,ntp_server,status";

// Each takes the rows in the order they are written.
std::string inventoryTable(const std::vector<core::FleetUnit> &units);
std::string inventoryCsv(const std::vector<core::FleetUnit> &units);
std::string inventoryJson(const std::vector<core::FleetUnit> &units);

} // namespace ctl
