#pragma once
// Figures the system keeps about this process and its network namespace.

#include <cstddef>

namespace flood {

// Bytes in a mebibyte: memory figures are printed in these.
inline constexpr double MIB = 1024.0 * 1024.0;

// VmHWM and VmRSS of /proc/self/status, in bytes.
std::size_t peakResidentBytes();
std::size_t residentBytes();
// The same of another process while it runs; 0 once it has ended.
std::size_t peakResidentBytes(long pid);
std::size_t residentBytes(long pid);

// UDP counters of this network namespace (/proc/net/snmp). The flood runs in
// a namespace of its own, where the listening socket is the only one that
// receives, so these are that socket's figures.
struct UdpCounters {
    std::size_t inDatagrams = 0;  // read by the listener
    std::size_t rcvbufErrors = 0; // dropped by the kernel: receive buffer full
};
UdpCounters udpCounters();

} // namespace flood
