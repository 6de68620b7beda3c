/*
 * Converts IPv4 addresses between four octets, a 32-bit number, the socket API's in_addr and
 * dotted text. Arithmetic and the in_addr conversions go through toNumber() and fromNumber(),
 * which alone fix the octet order. Parsing reports bad text by returning nothing.
 */
#include "SimAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace unitsim {

namespace {

inline constexpr std::size_t MOST_OCTET_DIGITS = 3;
inline constexpr unsigned MOST_OCTET_VALUE = 255;

// One part of a dotted address, or nothing.
std::optional<std::uint8_t> parseOctet(std::string_view part)
{
    // from_chars would stop quietly at a stray character, so everything but digits is refused
    // first. Three digits make at most 999, which cannot overflow value. Leading zeros pass: "007"
    // is 7.
    if (part.empty() || part.size() > MOST_OCTET_DIGITS
        || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    if (value > MOST_OCTET_VALUE)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace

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
    return std::uint32_t{address[0]} << 24 | std::uint32_t{address[1]} << 16 | std::uint32_t{address[2]} << 8
           | std::uint32_t{address[3]};
}

Octets fromNumber(std::uint32_t number)
{
    return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
            static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

in_addr toInAddr(const Octets &address)
{
    in_addr result{};
    // s_addr is kept in network byte order, while toNumber() gives a host number.
    result.s_addr = htonl(toNumber(address));
    return result;
}

Octets fromInAddr(in_addr address)
{
    return fromNumber(ntohl(address.s_addr));
}

std::string dottedText(const Octets &address)
{
    return std::to_string(address[0]) + '.' + std::to_string(address[1]) + '.' + std::to_string(address[2]) + '.'
           + std::to_string(address[3]);
}

std::optional<Octets> parseDotted(std::string_view text)
{
    Octets address{};
    std::size_t start = 0;
    for (std::size_t index = 0; index < address.size(); ++index) {
        // "1.2.3" fails at its third part, which has no point after it, and "1.2.3.4.5" at its
        // fourth, which has one. In "1..2.3" the second part is empty and parseOctet() refuses it.
        const std::size_t point = text.find('.', start);
        const bool last = index + 1 == address.size();
        // The last part runs to the end; every other one ends at a point.
        if (last != (point == std::string_view::npos))
            return std::nullopt;
        const auto octet = parseOctet(text.substr(start, last ? std::string_view::npos : point - start));
        if (!octet)
            return std::nullopt;
        address[index] = *octet;
        // After the last part point is npos and this wraps to 0, but the loop ends there and start
        // is not read again.
        start = point + 1;
    }
    return address;
}

std::string endpointText(const Octets &address, std::uint16_t port)
{
    return dottedText(address) + ':' + std::to_string(port);
}

} // namespace unitsim
