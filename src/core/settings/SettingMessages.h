#pragma once
// The settings on the wire: what one answer of a unit says about one item,
// and the seven messages that set a unit.

#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <array>
#include <optional>

namespace core {

// The answer an accepted datagram carries, if its code is that of an item.
// Byte 2 is not looked at, and shorter payloads read as zeros past their end.
std::optional<ItemAnswer> decodeAnswer(const ReceiveBuffer &datagram);

// Where a setting message goes: to the unit being set, or to every unit on
// the network.
enum class Destination { Target, Broadcast };

struct SettingMessage {
    Destination destination = Destination::Broadcast;
    Bytes bytes;
};

// The messages that set a unit, one per item it can be given, in the order
// of their codes: DHCP, NTP, host name, gateway, netmask, IP address, NTP
// server. Only DHCP on goes to the target alone; everything else is
// broadcast. The host name is sent exactly as held, and the MAC address
// never.
std::array<SettingMessage, SETTABLE_ITEMS.size()> settingMessages(const UnitSettings &settings);

} // namespace core
