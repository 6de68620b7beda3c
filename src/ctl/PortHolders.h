#pragma once
// Which processes hold a UDP port, as far as /proc tells: the sockets bound
// to the port in this network namespace (/proc/net/udp), matched by inode to
// the descriptors of the processes this user may look into.

#include <cstdint>
#include <string>
#include <vector>

namespace ctl {

struct PortHolder {
    int pid = 0;
    std::string command; // as /proc/PID/comm has it
};

// Empty where the port is free or the holder is another user's process.
std::vector<PortHolder> udpPortHolders(std::uint16_t port);

// "pellar-udp (pid 4242)", "a and b", or "" for none.
std::string holdersText(const std::vector<PortHolder> &holders);

} // namespace ctl
