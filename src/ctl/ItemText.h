#pragma once
// How the items of a unit's settings read on pellar-ctl's output: their
// names for people and for JSON, and their values.

#include "core/session/UnitSettings.h"
#include "ctl/JsonWriter.h"

#include <array>
#include <string>
#include <string_view>

namespace ctl {

using core::SettingItem;

// The order items are shown in.
inline constexpr std::array<SettingItem, 8> SHOWN_ITEMS{
    SettingItem::Dhcp,    SettingItem::Ntp,     SettingItem::HostName,  SettingItem::Ip,
    SettingItem::Netmask, SettingItem::Gateway, SettingItem::NtpServer, SettingItem::Mac};
// What a unit can be given, in the same order.
using core::SETTABLE_ITEMS;

std::string_view itemLabel(SettingItem item); // "Host name"
std::string_view itemKey(SettingItem item);   // "hostname", as JSON and plans name it

// on / off (with the byte when it is neither 01 nor 00), the host name in
// quotes, an address dotted, the MAC as AB-CD-EF-01-02-03.
void appendValueText(std::string &out, const core::ItemAnswer &answer);
// A flag as {"on": true, "raw": 1}, the host name as a string, an address
// dotted, the MAC as "AB-CD-EF-01-02-03".
void writeValueJson(JsonWriter &json, const core::ItemAnswer &answer);

// The item as these settings hold it, as a unit would answer it.
core::ItemAnswer itemOf(const core::UnitSettings &settings, SettingItem item);

} // namespace ctl
