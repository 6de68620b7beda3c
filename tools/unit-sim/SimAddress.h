#pragma once
// IPv4 addresses as the simulator sees them: four octets, the first octet
// being the first of the dotted form. Which of them it may use is
// AddressRanges' business.

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace unitsim {

using Octets = std::array<std::uint8_t, 4>;

inline constexpr Octets LIMITED_BROADCAST{255, 255, 255, 255};
// What a broadcast on lo looks like where lo carries the usual 127.0.0.0/8.
inline constexpr Octets LOOPBACK_BROADCAST{127, 255, 255, 255};

bool isBroadcast(const Octets &address);

// The address that lies count places after this one, or nothing past 255.255.255.255.
std::optional<Octets> advance(const Octets &address, std::uint32_t count);

// The first octet in the most significant byte, so that numbers order as addresses do.
std::uint32_t toNumber(const Octets &address);
Octets fromNumber(std::uint32_t number);
in_addr toInAddr(const Octets &address);
Octets fromInAddr(in_addr address);

// 10.0.0.7: four numbers without leading zeros, joined by points.
std::string dottedText(const Octets &address);
// Exactly four parts joined by points, each one to three decimal digits with
// a value up to 255; anything else is no address.
std::optional<Octets> parseDotted(std::string_view text);

std::string endpointText(const Octets &address, std::uint16_t port);

} // namespace unitsim
