#pragma once
// A reading of a unit's settings on pellar-ctl's output: a table of the
// items for people, an object of them for JSON. An item that did not answer
// reads "(no answer)" and null.

#include "ctl/JsonWriter.h"
#include "ctl/UnitReader.h"

#include <span>
#include <string>

namespace ctl {

inline constexpr std::string_view NO_ANSWER_TEXT = "(no answer)";

// "Host name   "unit1"\n" for each shown item.
std::string readingTable(const Reading &reading);
// {"dhcp": {"on": false, "raw": 0}, ..., "mac": null}
void writeReadingJson(JsonWriter &json, const Reading &reading);
// ["ntp_server", "mac"]
void writeItemKeysJson(JsonWriter &json, std::span<const core::SettingItem> items);
// "NTP server and MAC"
std::string itemLabelsText(std::span<const core::SettingItem> items);

// "Unit 10.0.2.7, heard on lan-b" or "... not heard on the discovery, ...".
std::string unitHeading(core::Ipv4Address address, unsigned heardOn);

} // namespace ctl
