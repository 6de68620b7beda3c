/*
 * Two switches turn a setting item into fixed text, one for people to read and one for files. The
 * views point at string literals, so they stay valid for the whole run.
 */
#include "core/settings/SettingItemNames.h"

namespace core {

std::string_view itemLabel(SettingItem item)
{
    switch (item) {
    case SettingItem::Dhcp: return "DHCP";
    case SettingItem::Ntp: return "NTP";
    case SettingItem::HostName: return "Host name";
    case SettingItem::Gateway: return "Gateway";
    case SettingItem::Netmask: return "Netmask";
    case SettingItem::Ip: return "IP";
    case SettingItem::Mac: return "MAC";
    case SettingItem::NtpServer: return "NTP server";
    }
    // Reached just for a number outside the enum, which gets an empty view.
    return {};
}

std::string_view itemKey(SettingItem item)
{
    switch (item) {
    case SettingItem::Dhcp: return "dhcp";
    case SettingItem::Ntp: return "ntp";
    case SettingItem::HostName: return "hostname";
    case SettingItem::Gateway: return "gateway";
    case SettingItem::Netmask: return "netmask";
    case SettingItem::Ip: return "ip";
    case SettingItem::Mac: return "mac";
    case SettingItem::NtpServer: return "ntp_server";
    }
    // As in itemLabel, an empty view means the number is no enumerator.
    return {};
}

} // namespace core
