#pragma once
// What `doctor` tells of the interfaces a discovery goes through: each one's
// state and IPv4 addresses as getifaddrs gives them, and the route a
// limited broadcast through it takes, as `ip route get` tells it. On Windows
// both come from GetAdaptersAddresses: the broadcast address from the
// prefix length, the route from the adapter and its metric.

#include "core/diagnosis/SystemPrograms.h"

#include <string>
#include <vector>

namespace ctl {

struct InterfaceAddress {
    std::string address;   // dotted
    int prefixLength = 0;  // of its netmask
    std::string broadcast; // dotted; empty when it has none
};

struct InterfaceState {
    std::string name;
    bool up = false;      // IFF_UP
    bool running = false; // IFF_RUNNING: a carrier
    std::vector<InterfaceAddress> addresses;
};

InterfaceState interfaceState(const std::string &name);

// The route of a datagram to 255.255.255.255, through the interface when one
// is named, in the words of `ip route get` (PROGRAMS' ip: tests give
// programs of their own; Windows asks no program); what went wrong when it
// could not be asked.
std::string broadcastRoute(const std::string &interfaceName = {},
                           const core::SystemPrograms &programs = core::SystemPrograms());

} // namespace ctl
