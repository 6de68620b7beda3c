#pragma once
// An inventory as CSV with a fixed header, for spreadsheets and, edited, as a
// plan: what pellar-ctl inventory --csv prints and the units window exports.

#include "core/fleet/FleetUnit.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A header of mac, address, interface, name, the settable items' keys and
// status, in this order, exactly: scripts and plans read it by name. Then
// the rows in the order given, each cell guarded as csvField guards it;
// UTF-8, lines ended by CR LF.
std::string inventoryCsv(const std::vector<FleetUnit> &units);

} // namespace core
