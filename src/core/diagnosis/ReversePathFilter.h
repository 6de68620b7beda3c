#pragma once
// The reverse-path filter: the kernel drops a datagram whose source address
// it would not route back out of the interface it came in by (strict, 1),
// or could not route back at all (loose, 2). A unit at its factory address
// on a foreign subnet is exactly such a source.

#include "core/diagnosis/Finding.h"
#include "core/diagnosis/RouteLookup.h"
#include "core/diagnosis/SystemFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

inline constexpr int RP_FILTER_OFF = 0;
inline constexpr int RP_FILTER_STRICT = 1;
inline constexpr int RP_FILTER_LOOSE = 2;

// How many datagrams this network namespace dropped for the filter so far
// (TcpExt IPReversePathFilter in /proc/net/netstat, readable by anyone).
std::optional<std::uint64_t> reversePathDrops(const SystemFiles &files);

// The mode in force on the interface: the higher of `all` and its own.
int reversePathMode(const SystemFiles &files, const std::string &interface);

struct ReversePathInput {
    std::vector<std::string> interfaces; // those a discovery goes through
    // Addresses outside the interfaces' subnets that units may answer from.
    std::vector<std::string> foreignAddresses{PUBLIC_PROBE_ADDRESS};
    std::optional<std::uint64_t> dropsBefore; // at the discovery
    std::optional<std::uint64_t> dropsAfter;  // at the end of its wait
};

CheckReport checkReversePathFilter(const SystemFiles &files, const RouteLookup &routes, const ReversePathInput &input);

} // namespace core
