#pragma once
// What any answer decoded from any datagram must be, what taking it into a
// unit's settings may change, and what the setting messages made from such
// settings must read back as. Each check returns the first problem found, as
// a text that says what it is.

#include "WireOracle.h"

#include <optional>
#include <string>

namespace fuzzcheck {

using Problem = std::optional<std::string>;

ItemValue valueOf(const core::UnitSettings &settings, core::SettingItem item);

// The item whose code the datagram carries, with a value of that item's kind
// equal to what its payload says; a host name within its limit and without a
// 0 byte.
Problem answerProblem(const core::ItemAnswer &answer, std::span<const std::uint8_t> datagram);
// The answer's item now holds its value; every other item is as it was.
Problem applyProblem(const core::UnitSettings &before, const core::UnitSettings &after, const core::ItemAnswer &answer);
// Each setting message, read as an answer, gives its item's value as held:
// every settable item once, the MAC address never, and only DHCP on to the
// target alone.
Problem roundTripProblem(const core::UnitSettings &settings);

} // namespace fuzzcheck
