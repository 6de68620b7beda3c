#pragma once
// What the kernel tells beside a UDP datagram (IP_PKTINFO, SO_TIMESTAMPNS):
// the address it was sent to, the interface it came in on and when; and, for
// one that leaves, the source address or the interface it is to leave by.
// Plain POSIX, shared by the unit simulator and the tests, so that neither
// leans on the program's own socket code, which they are there to check.

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace packetinfo {

// Asks for IP_PKTINFO with every datagram received. False, with errno, when
// the kernel refuses.
bool requestPacketInfo(int fd);
// Asks for the kernel's arrival time with every datagram received, so that
// gaps show as they were on the wire, not as a reader got round to them.
bool requestArrivalTimes(int fd);

struct Arrival {
    std::size_t size = 0; // the datagram's bytes at the start of the buffer
    sockaddr_in sender{};
    in_addr destination{};                              // the address it was sent to: a unit's, or a broadcast
    unsigned interfaceIndex = 0;                        // where it came in
    std::optional<std::chrono::nanoseconds> kernelTime; // since the epoch
};

// One recvmsg(); nothing when it fails, and errno says why.
std::optional<Arrival> receive(int fd, std::span<std::uint8_t> buffer);

// Which way a datagram leaves. Left as it is, the routing table decides.
struct Departure {
    in_addr source{};            // INADDR_ANY: the kernel picks the source
    unsigned interfaceIndex = 0; // 0: the routing table picks the interface
};

// One sendmsg(); false, with errno, when it fails.
bool send(int fd, const sockaddr_in &to, std::span<const std::uint8_t> bytes, const Departure &departure = {});

} // namespace packetinfo
