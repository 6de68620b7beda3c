/*
 * Converts IPv4 addresses between octets, network order and dotted text. Text is read in two ways:
 * parseDotted is strict and gives nothing on any deviation, while octetsFromTypedText always gives
 * an address, mending each part through octetFromTypedText. Both cut the text with splitText, as
 * does isDottedNumbers, which checks only the shape.
 */
#include "core/message/Ipv4.h"

#include "core/message/SplitText.h"

#include <algorithm>
#include <bit>

namespace core {
namespace {

constexpr std::string_view BLANKS = " \t\n\v\f\r";

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return {};
    // A character that is not blank exists here, so the second search cannot fail: " 12 " gives
    // first 1, last 2, length 2.
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

bool isDecimalDigits(std::string_view text)
{
    // all_of is true for no characters, so emptiness is tested apart; otherwise the empty part in
    // "1..2.3" would pass.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Network order is the octets as they lie in memory, the first at the lowest
// address, whatever the machine's own order of a number's bytes.
Ipv4Address Ipv4Address::fromNetworkOrder(std::uint32_t networkOrder)
{
    return Ipv4Address(std::bit_cast<Octets>(networkOrder));
}

std::uint32_t Ipv4Address::networkOrder() const
{
    return std::bit_cast<std::uint32_t>(octets());
}

std::string Ipv4Address::text() const
{
    return dottedText(octets());
}

std::string dottedText(const Octets &octets)
{
    std::string text;
    for (std::size_t index = 0; index < OCTET_COUNT; ++index) {
        if (index > 0)
            text += OCTET_SEPARATOR;
        text += std::to_string(octets[index]);
    }
    return text;
}

std::optional<Octets> parseDotted(std::string_view text)
{
    // No cap on the parts, so that "1.2.3.4.5" gives five and is refused.
    const TextParts parts = splitText(std::string_view(&OCTET_SEPARATOR, 1), text, 0);
    // splitText drops an empty last part: "1.2.3." must not pass as three.
    if (parts.size() != OCTET_COUNT || text.empty() || text.back() == OCTET_SEPARATOR
        || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    Octets octets{};
    for (std::size_t index = 0; index < OCTET_COUNT; ++index) {
        const std::string &part = parts[index];
        // The order matters: stoi throws on text without digits or on a number too large for int,
        // and the first two tests rule out both.
        if (!isDecimalDigits(part) || part.size() > std::size_t(MAX_OCTET_DIGITS) || std::stoi(part) > MAX_OCTET_VALUE)
            return std::nullopt;
        octets[index] = std::uint8_t(std::stoi(part));
    }
    return octets;
}

std::uint8_t octetFromTypedText(std::string_view part)
{
    const std::string_view digits = trimmed(part);
    if (!isDecimalDigits(digits))
        return 0;
    // Saturate while reading, so that no length of digits can overflow.
    int value = 0;
    // Held at 256, value never exceeds 2569 before the min: "999" goes 9, 99, 256 and returns 255.
    for (const char digit : digits)
        value = std::min(value * 10 + (digit - '0'), MAX_OCTET_VALUE + 1);
    return std::uint8_t(std::min(value, MAX_OCTET_VALUE));
}

Octets octetsFromTypedText(std::string_view text)
{
    Octets octets{};
    const TextParts parts = splitText(std::string_view(&OCTET_SEPARATOR, 1), text, 0);
    for (std::size_t index = 0; index < OCTET_COUNT && index < parts.size(); ++index)
        octets[index] = octetFromTypedText(parts[index]);
    return octets;
}

bool isDottedNumbers(std::string_view text)
{
    const std::string_view inner = trimmed(text);
    const TextParts parts = splitText(std::string_view(&OCTET_SEPARATOR, 1), inner, 0);
    return parts.size() == OCTET_COUNT && inner.back() != OCTET_SEPARATOR
           && std::all_of(parts.begin(), parts.end(), [](const std::string &part) { return isDecimalDigits(part); });
}

} // namespace core
