#pragma once
// The names of message codes as people read them in traces: the simulator's
// output and the command line's.

#include <cstdint>
#include <string>

namespace core {

// DHCP, NTP, HOSTNAME, GATEWAY, NETMASK, IP, MAC, NTP SERVER, DISCOVER,
// QUERY <item> (QUERY ITEM <n> for an item no unit has), or CODE <n>.
std::string codeName(std::uint8_t code);

} // namespace core
