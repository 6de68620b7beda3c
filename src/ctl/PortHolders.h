#pragma once
// Which processes hold a UDP port, as far as /proc tells: the sockets bound
// to the port in this network namespace (/proc/net/udp, and /proc/net/udp6
// for a socket bound to [::], which takes IPv4 too), matched by inode to the
// descriptors of the processes this user may look into. On Windows, as the
// system's table of UDP sockets and their owners (GetExtendedUdpTable) tells.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ctl {

struct PortHolder {
    int pid = 0;
    std::string command; // as /proc/PID/comm has it, or the image's file name: bytes anyone may choose
};

// Empty where the port is free or the holder is another user's process (on
// Linux).
std::vector<PortHolder> udpPortHolders(std::uint16_t port);

// The inodes of the sockets bound to the port, from one table in the format
// of /proc/net/udp or /proc/net/udp6; empty when it cannot be read.
std::set<std::string> boundSocketInodes(const std::string &tablePath, std::uint16_t port);

// "pellar-udp (pid 4242)", "a and b", or "" for none; each name escaped for
// a terminal.
std::string holdersText(const std::vector<PortHolder> &holders);

} // namespace ctl
