#pragma once
// A unit's network settings as values: what one answer of the unit says about
// one of them, and the seven messages that set them.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace core {

enum class SettingItem { Dhcp, Ntp, HostName, Gateway, Netmask, Ip, Mac, NtpServer };

// The longest host name a person may type: the unit holds one more
// character, which only its own answers bring.
inline constexpr int HOST_NAME_TYPING_LIMIT = 12;

// The items a reading asks for, in the order it asks.
inline constexpr std::array<SettingItem, 8> QUERIED_ITEMS{
    SettingItem::Dhcp,    SettingItem::Ntp, SettingItem::HostName, SettingItem::Gateway,
    SettingItem::Netmask, SettingItem::Ip,  SettingItem::Mac,      SettingItem::NtpServer};

std::uint8_t messageCode(SettingItem item);

// What one answer says: the item and its value (a flag, a host name, an
// address or a MAC address).
struct ItemAnswer {
    SettingItem item = SettingItem::Dhcp;
    std::variant<bool, Text8, Octets, MacAddress> value;
    // A flag's byte as the unit sent it: only 0x01 reads as on, and whoever
    // debugs a unit wants to see what else it sent.
    std::uint8_t flagByte = 0;
};

// The answer an accepted datagram carries, if its code is that of an item.
// Byte 2 is not looked at, and shorter payloads read as zeros past their end.
std::optional<ItemAnswer> decodeAnswer(const ReceiveBuffer &datagram);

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

// Where a setting message goes: to the unit being set, or to every unit on
// the network.
enum class Destination { Target, Broadcast };

struct SettingMessage {
    Destination destination = Destination::Broadcast;
    Bytes bytes;
};

// The seven messages that set a unit, in the order they are sent: DHCP, NTP,
// host name, gateway, netmask, IP address, NTP server. Only DHCP on goes to
// the target alone; everything else is broadcast. The host name is sent
// exactly as held, and the MAC address never.
std::array<SettingMessage, 7> settingMessages(const UnitSettings &settings);

} // namespace core
