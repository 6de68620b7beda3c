#pragma once
// How unit messages and their values read in the simulator's output: a code
// name, the decoded value, and whatever about the bytes would puzzle someone
// writing firmware (a wrong byte 2, a short payload, a missing 00).

#include "UnitCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace unitsim {

inline constexpr std::size_t HEX_SHOWN_LIMIT = 48;

// DHCP, NTP, HOSTNAME, GATEWAY, NETMASK, IP, MAC, NTP SERVER, DISCOVER,
// QUERY <item> (QUERY ITEM <n> for an item no unit has), or CODE <n>.
std::string codeName(std::uint8_t code);

// e.g. `DHCP on`, `HOSTNAME "unit1"`, `GATEWAY 192.168.1.1 (byte 2 is 00, not 7D)`.
std::string describeMessage(std::span<const std::uint8_t> datagram);

// "7B C8 7D"; past HEX_SHOWN_LIMIT bytes, the rest is only counted.
std::string hexBytes(std::span<const std::uint8_t> bytes);

// Eight-bit text in double quotes, with \xNN for the bytes outside printable ASCII.
std::string quotedText(std::string_view text);
// The same escapes without the quotes.
std::string escapedText(std::string_view text);

std::string flagText(bool on);
// 02-00-7F-00-00-02: upper-case hex pairs joined by '-'.
std::string macText(const MacBytes &mac);

} // namespace unitsim
