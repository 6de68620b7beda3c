#pragma once
// IPv4 addresses as the simulator sees them. Which of them it may use is
// AddressRanges' business.

#include "core/message/Ipv4.h"

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace unitsim {

using core::Octets;
using core::parseDotted;

inline constexpr Octets LIMITED_BROADCAST{255, 255, 255, 255};
// What a broadcast on lo looks like where lo carries the usual 127.0.0.0/8.
inline constexpr Octets LOOPBACK_BROADCAST{127, 255, 255, 255};

bool isBroadcast(const Octets &address);

// The address that lies count places after this one, or nothing past 255.255.255.255.
std::optional<Octets> advance(const Octets &address, std::uint32_t count);

std::uint32_t toNumber(const Octets &address);
in_addr toInAddr(const Octets &address);
Octets fromInAddr(in_addr address);

std::string endpointText(const Octets &address, std::uint16_t port);

} // namespace unitsim
