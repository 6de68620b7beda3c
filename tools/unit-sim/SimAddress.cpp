#include "SimAddress.h"

#include <charconv>

namespace unitsim {

namespace {

Octets fromNumber(std::uint32_t number)
{
    return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
            static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

} // namespace

std::optional<Octets> parseDotted(std::string_view text)
{
    Octets address{};
    const char *position = text.data();
    const char *const end = text.data() + text.size();
    for (std::size_t index = 0; index < address.size(); ++index) {
        if (index > 0) {
            if (position == end || *position != '.')
                return std::nullopt;
            ++position;
        }
        unsigned value = 0;
        const auto [next, error] = std::from_chars(position, end, value);
        // At most three digits, so that "0000001" is not read as an octet.
        if (error != std::errc{} || value > 255 || next - position > 3)
            return std::nullopt;
        address[index] = static_cast<std::uint8_t>(value);
        position = next;
    }
    if (position != end)
        return std::nullopt;
    return address;
}

bool isBroadcast(const Octets &address)
{
    return address == LIMITED_BROADCAST || address == LOOPBACK_BROADCAST;
}

std::optional<Octets> advance(const Octets &address, std::uint32_t count)
{
    const std::uint64_t number = std::uint64_t{toNumber(address)} + count;
    if (number > 0xFFFFFFFFu)
        return std::nullopt;
    return fromNumber(static_cast<std::uint32_t>(number));
}

std::uint32_t toNumber(const Octets &address)
{
    return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) | (std::uint32_t{address[2]} << 8)
        | std::uint32_t{address[3]};
}

in_addr toInAddr(const Octets &address)
{
    in_addr result{};
    result.s_addr = htonl(toNumber(address));
    return result;
}

Octets fromInAddr(in_addr address)
{
    return fromNumber(ntohl(address.s_addr));
}

std::string endpointText(const Octets &address, std::uint16_t port)
{
    return unitlink::dottedText(address) + ':' + std::to_string(port);
}

} // namespace unitsim
