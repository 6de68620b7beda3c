#pragma once
// The names of a unit's setting items as people and files read them, and the
// order both show them in. pellar-ctl, its inventory files and the units
// window name them alike.

#include "core/settings/UnitSettings.h"

#include <array>
#include <string_view>

namespace core {

// The order items are shown in.
inline constexpr std::array<SettingItem, 8> SHOWN_ITEMS{
    SettingItem::Dhcp,    SettingItem::Ntp,     SettingItem::HostName,  SettingItem::Ip,
    SettingItem::Netmask, SettingItem::Gateway, SettingItem::NtpServer, SettingItem::Mac};
// What a unit can be given, in the same order: all but the MAC address.
inline constexpr std::array<SettingItem, 7> SETTABLE_ITEMS{
    SettingItem::Dhcp,    SettingItem::Ntp,     SettingItem::HostName, SettingItem::Ip,
    SettingItem::Netmask, SettingItem::Gateway, SettingItem::NtpServer};

std::string_view itemLabel(SettingItem item); // "Host name"
std::string_view itemKey(SettingItem item);   // "hostname", as JSON and CSV name it

} // namespace core
