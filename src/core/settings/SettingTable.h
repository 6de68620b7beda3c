#pragma once
// A unit's settings, said once. Each item has one row below: the key that
// files and JSON name it by, the label people read, its message code, and
// where its value sits in UnitSettings and in SettingChanges, whose type
// gives its kind. Every list of items, every column, every option of `set`
// and every reading or writing of one item by name comes from the rows.
// Another item is, in this file, a name in SettingItem, a member in each of
// the two structs (only UnitSettings for an item that is only read) and its
// row; and its code in core/message/UnitMessage.h.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace core {

// Numbered from 0, in an order of no meaning: a reading keeps an item's
// answer at its number (slotOf in core/fleet/FleetUnit.h).
enum class SettingItem { Dhcp, Ntp, HostName, Gateway, Netmask, Ip, Mac, NtpServer };

// The value of any item: a flag, a host name (Latin-1, as units hold it), an
// address or a MAC address.
using SettingValue = std::variant<bool, Text8, Octets, MacAddress>;

// What one answer says: the item and its value.
struct ItemAnswer {
    SettingItem item = SettingItem::Dhcp;
    SettingValue value;
    // A flag's byte as the unit sent it: only 0x01 reads as on, and whoever
    // debugs a unit wants to see what else it sent.
    std::uint8_t flagByte = 0;
};

struct UnitSettings {
    bool dhcp = false;
    bool ntp = false;
    Text8 hostName;
    Octets gateway{};
    Octets netmask{};
    Octets ip{};
    Octets ntpServer{};
    MacAddress mac{}; // read only: never sent

    // Takes the value of one answer.
    void apply(const ItemAnswer &answer);
    friend bool operator==(const UnitSettings &, const UnitSettings &) = default;
};

// The values a person asks a unit to take, on pellar-ctl's command line, in
// a plan's row or in the units window; an item left empty keeps what the
// unit holds.
struct SettingChanges {
    std::optional<bool> dhcp;
    std::optional<bool> ntp;
    std::optional<Text8> hostName; // Latin-1, as the unit is sent it
    std::optional<Octets> ip;
    std::optional<Octets> netmask;
    std::optional<Octets> gateway;
    std::optional<Octets> ntpServer;

    // Whether it asks anything.
    bool any() const;
    void applyTo(UnitSettings &settings) const;
    // What it asks of the item; empty when the item keeps the unit's value,
    // and always for an item no unit is sent.
    std::optional<SettingValue> value(SettingItem item) const;
    // A value of another kind than the item's takes the item's back.
    void setValue(SettingItem item, const std::optional<SettingValue> &value);
};

// In SettingValue's order.
enum class SettingKind { Flag, HostName, Address, Mac };

// Where an item's value is held, and where a change to it is asked: none
// for an item that is only read.
template<typename Value> struct SettingPlace {
    Value UnitSettings::*held = nullptr;
    std::optional<Value> SettingChanges::*asked = nullptr;
};
using AnySettingPlace
    = std::variant<SettingPlace<bool>, SettingPlace<Text8>, SettingPlace<Octets>, SettingPlace<MacAddress>>;

template<typename Value>
constexpr AnySettingPlace placeOf(Value UnitSettings::*held, std::optional<Value> SettingChanges::*asked = nullptr)
{
    return SettingPlace<Value>{held, asked};
}

struct SettingDescriptor {
    SettingItem item = SettingItem::Dhcp;
    std::string_view key;   // "ntp_server": the column of an inventory and a plan, the name in JSON
    std::string_view label; // "NTP server", as people read it
    std::uint8_t code = 0;  // its message code; its query is QUERY_OFFSET + code
    AnySettingPlace place;
    std::string_view option = {};     // `set`'s option, "--ntp-server"; none for an item only read
    std::string_view optionHelp = {}; // what `set`'s help says of the option
};

// In the order people see them: the columns of an inventory, the lines of a
// reading. The wire asks and sets them in the order of their codes.
inline constexpr std::array SETTING_TABLE{
    SettingDescriptor{SettingItem::Dhcp, "dhcp", "DHCP", MSG_DHCP, placeOf(&UnitSettings::dhcp, &SettingChanges::dhcp),
                      "--dhcp", "turn the unit's DHCP on or off"},
    SettingDescriptor{SettingItem::Ntp, "ntp", "NTP", MSG_NTP_ENABLE, placeOf(&UnitSettings::ntp, &SettingChanges::ntp),
                      "--ntp", "turn its NTP on or off"},
    SettingDescriptor{SettingItem::HostName, "hostname", "Host name", MSG_HOSTNAME,
                      placeOf(&UnitSettings::hostName, &SettingChanges::hostName), "--hostname", "its new host name"},
    SettingDescriptor{SettingItem::Ip, "ip", "IP", MSG_IP, placeOf(&UnitSettings::ip, &SettingChanges::ip), "--ip",
                      "its new IP address"},
    SettingDescriptor{SettingItem::Netmask, "netmask", "Netmask", MSG_NETMASK,
                      placeOf(&UnitSettings::netmask, &SettingChanges::netmask), "--netmask", "its new netmask"},
    SettingDescriptor{SettingItem::Gateway, "gateway", "Gateway", MSG_GATEWAY,
                      placeOf(&UnitSettings::gateway, &SettingChanges::gateway), "--gateway", "its new gateway"},
    SettingDescriptor{SettingItem::NtpServer, "ntp_server", "NTP server", MSG_NTP_SERVER,
                      placeOf(&UnitSettings::ntpServer, &SettingChanges::ntpServer), "--ntp-server",
                      "its new NTP server"},
    SettingDescriptor{SettingItem::Mac, "mac", "MAC", MSG_MAC, placeOf(&UnitSettings::mac)},
};

inline constexpr std::size_t SETTING_COUNT = SETTING_TABLE.size();

constexpr const SettingDescriptor &descriptor(SettingItem item)
{
    return *std::find_if(SETTING_TABLE.begin(), SETTING_TABLE.end(),
                         [item](const SettingDescriptor &row) { return row.item == item; });
}

constexpr SettingKind kindOf(SettingItem item)
{
    return SettingKind(descriptor(item).place.index());
}

// Whether a unit can be given it: all but the MAC address.
constexpr bool isSettable(SettingItem item)
{
    return std::visit([](const auto &place) { return place.asked != nullptr; }, descriptor(item).place);
}

constexpr std::string_view itemKey(SettingItem item) // "hostname"
{
    return descriptor(item).key;
}

constexpr std::string_view itemLabel(SettingItem item) // "Host name"
{
    return descriptor(item).label;
}

constexpr std::uint8_t messageCode(SettingItem item)
{
    return descriptor(item).code;
}

inline constexpr std::size_t SETTABLE_COUNT = std::size_t(std::count_if(
    SETTING_TABLE.begin(), SETTING_TABLE.end(), [](const SettingDescriptor &row) { return isSettable(row.item); }));

// Every item, in the order shown.
inline constexpr std::array<SettingItem, SETTING_COUNT> SHOWN_ITEMS = [] {
    std::array<SettingItem, SETTING_COUNT> items{};
    std::transform(SETTING_TABLE.begin(), SETTING_TABLE.end(), items.begin(),
                   [](const SettingDescriptor &row) { return row.item; });
    return items;
}();

// What a unit can be given, in the same order.
inline constexpr std::array<SettingItem, SETTABLE_COUNT> SETTABLE_ITEMS = [] {
    std::array<SettingItem, SETTABLE_COUNT> items{};
    std::copy_if(SHOWN_ITEMS.begin(), SHOWN_ITEMS.end(), items.begin(), isSettable);
    return items;
}();

// Where a settable item stands among SETTABLE_ITEMS.
constexpr std::size_t settableIndex(SettingItem item)
{
    return std::size_t(std::find(SETTABLE_ITEMS.begin(), SETTABLE_ITEMS.end(), item) - SETTABLE_ITEMS.begin());
}

// The items a reading asks for, in the order it asks: that of their codes.
inline constexpr std::array<SettingItem, SETTING_COUNT> QUERIED_ITEMS = [] {
    std::array<SettingItem, SETTING_COUNT> items = SHOWN_ITEMS;
    std::sort(items.begin(), items.end(), [](SettingItem a, SettingItem b) { return messageCode(a) < messageCode(b); });
    return items;
}();

// The item whose code this is, if any.
std::optional<SettingItem> itemWithCode(std::uint8_t code);
// The item files and JSON name so, if any.
std::optional<SettingItem> itemWithKey(std::string_view key);

// The item as the settings hold it.
SettingValue heldValue(const UnitSettings &settings, SettingItem item);
// The value must be of the item's kind.
void holdValue(UnitSettings &settings, SettingItem item, const SettingValue &value);
bool sameHeldValue(const UnitSettings &a, const UnitSettings &b, SettingItem item);

} // namespace core
