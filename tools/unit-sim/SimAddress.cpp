/*
 * Converts IPv4 addresses between octets, host-order numbers and in_addr, and steps along them as
 * 32-bit numbers.
 */
#include "SimAddress.h"

namespace unitsim {

bool isBroadcast(const Octets &address)
{
    return address == LIMITED_BROADCAST || address == LOOPBACK_BROADCAST;
}

std::optional<Octets> advance(const Octets &address, std::uint32_t count)
{
    const std::uint64_t number = std::uint64_t{toNumber(address)} + count;
    if (number > 0xFFFFFFFFu)
        return std::nullopt;
    return core::Ipv4Address::fromNumber(static_cast<std::uint32_t>(number)).octets();
}

std::uint32_t toNumber(const Octets &address)
{
    return core::Ipv4Address(address).number();
}

in_addr toInAddr(const Octets &address)
{
    in_addr result{};
    // s_addr holds network byte order, toNumber gives host order.
    result.s_addr = htonl(toNumber(address));
    return result;
}

Octets fromInAddr(in_addr address)
{
    return core::Ipv4Address::fromNetworkOrder(address.s_addr).octets();
}

std::string endpointText(const Octets &address, std::uint16_t port)
{
    return core::dottedText(address) + ':' + std::to_string(port);
}

} // namespace unitsim
