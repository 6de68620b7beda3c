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

// The CSV header, in this order, exactly: scripts and plans read it by name.
inline constexpr std::string_view INVENTORY_CSV_HEADER
    = "mac,address,interface,name,dhcp,ntp,hostname,ip,netmask,gateway,ntp_server,status";

// The rows in the order given, each cell guarded as csvField guards it;
// UTF-8, lines ended by CR LF.
std::string inventoryCsv(const std::vector<FleetUnit> &units);

// A value as its cell holds it before the guard: on / off, the host name as
// it is (Latin-1), an address dotted; "" without an answer or for a MAC.
QString plainValueText(const std::optional<ItemAnswer> &answer);

} // namespace core
