#pragma once
// The rules a typed setting value must keep, wherever it is typed: on
// pellar-ctl's command line or in a plan file. Those who read the values word
// their own messages; the rules live here once.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace core {

// The longest host name a person may type: the unit holds one more
// character, which only its own answers bring.
inline constexpr int HOST_NAME_TYPING_LIMIT = 12;

// "on" or "off", nothing else.
std::optional<bool> onOffText(std::string_view text);

// Four decimal numbers 0 to 255 joined by points, without leading zeros
// (which some programs read as octal), nothing else: the one form every
// program reads alike.
std::optional<Octets> strictDotted(std::string_view text);

// Six pairs of hexadecimal digits, either case, joined all by '-' or all by
// ':': AB-CD-EF-01-02-03 as pellar-ctl writes it, ab:cd:ef:01:02:03 as other
// tools do.
std::optional<MacAddress> macFromText(std::string_view text);

// Ones from the top, then zeros: a netmask a unit can hold.
bool isContiguousNetmask(const Octets &netmask);

enum class HostAddressFault { None, NetworkAddress, BroadcastAddress };

// An address that names the subnet or all of it cannot be one unit's. Only
// a contiguous netmask with a network and a broadcast address (a prefix
// shorter than 31) is looked at.
HostAddressFault hostAddressFault(const Octets &ip, const Octets &netmask);

enum class HostNameFault { None, ControlCharacter, BeyondLatin1, TooLong };

struct HostNameCheck {
    HostNameFault fault = HostNameFault::None;
    // The offending character and its place (from 0) for the first two
    // faults.
    char16_t character = 0;
    qsizetype position = 0;
};

// At most HOST_NAME_TYPING_LIMIT characters, each one of Latin-1 and none a
// control character (C0, DEL, C1): a line break from a file or a terminal's
// escape would reach the unit unseen.
HostNameCheck checkHostName(const QString &name);

} // namespace core
