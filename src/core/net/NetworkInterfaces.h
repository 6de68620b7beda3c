#pragma once
// The network interfaces a limited broadcast can leave by. Linux sends a
// datagram to 255.255.255.255 out of the one interface its routing table
// picks, Windows out of the adapter with the lowest metric; units behind any
// other interface are reached only by naming it.

#include <string>
#include <vector>

namespace core {

struct NetworkInterface {
    unsigned index = 0;
    std::string name;
};

// Every interface that is not loopback, can broadcast and has an IPv4 address,
// once each, in the order of their indexes. One that is down is listed too: a
// send through it fails, and says why.
std::vector<NetworkInterface> broadcastInterfaces();

// Whether the interface with this index is one of broadcastInterfaces().
bool isBroadcastInterface(unsigned index);

// The interface's name, or its index as text when it has none (any more):
// the kernel's on Linux, the adapter's friendly name on Windows.
std::string interfaceName(unsigned index);
// The index of the interface with that name; 0 when none has it.
unsigned interfaceIndex(const std::string &name);
// The same, or "" for 0 (not known).
std::string interfaceText(unsigned index);

} // namespace core
