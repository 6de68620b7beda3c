/*
 * Parses and checks setting values that a person typed. The text parsers return an empty optional
 * on the first departure from the accepted form, while the address and host name checks return
 * which rule was broken so that the caller can word the message. hostAddressFault builds on
 * isContiguousNetmask; the other checks stand alone.
 */
#include "core/settings/SettingValues.h"

#include "core/settings/SettingTable.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace core {

std::optional<bool> onOffText(std::string_view text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

std::optional<Octets> strictDotted(std::string_view text)
{
    // A leading zero is refused: to many programs 010 is eight.
    const std::optional<Octets> octets = parseDotted(text);
    if (!octets)
        return std::nullopt;
    bool partStart = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (partStart && text[at] == '0' && at + 1 < text.size() && text[at + 1] != OCTET_SEPARATOR)
            return std::nullopt;
        partStart = text[at] == OCTET_SEPARATOR;
    }
    return octets;
}

std::optional<MacAddress> macFromText(std::string_view text)
{
    constexpr std::size_t PAIR_STRIDE = 3; // two digits and a separator
    // Six pairs take 6 * 3 - 1 = 17 characters, the last pair having no separator after it. The
    // exact length also makes the fixed positions read below valid.
    if (text.size() != MAC_SIZE * PAIR_STRIDE - 1)
        return std::nullopt;
    const char separator = text[2];
    if (separator != '-' && separator != ':')
        return std::nullopt;
    MacAddress mac{};
    for (std::size_t i = 0; i < MAC_SIZE; ++i) {
        const std::size_t at = i * PAIR_STRIDE;
        if (i > 0 && text[at - 1] != separator)
            return std::nullopt;
        const char *first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + 2, mac[i], 16);
        // from_chars succeeds after a single digit, so "4g" is caught by where it stopped, not by
        // the error code.
        if (error != std::errc{} || end != first + 2)
            return std::nullopt;
    }
    return mac;
}

bool isContiguousNetmask(const Octets &netmask)
{
    const std::uint32_t hostPart = ~Ipv4Address(netmask).number();
    return (hostPart & (hostPart + 1)) == 0;
}

HostAddressFault hostAddressFault(const Octets &ip, const Octets &netmask)
{
    // A /31 (a point-to-point link) or a /32 has no network or broadcast
    // address of its own.
    constexpr std::uint32_t SMALLEST_SUBNET_WITH_BOTH = 0xfffffffcu;
    const std::uint32_t mask = Ipv4Address(netmask).number();
    if (!isContiguousNetmask(netmask) || mask > SMALLEST_SUBNET_WITH_BOTH)
        return HostAddressFault::None;
    const std::uint32_t hostPart = Ipv4Address(ip).number() & ~mask;
    if (hostPart == 0)
        return HostAddressFault::NetworkAddress;
    if (hostPart == ~mask)
        return HostAddressFault::BroadcastAddress;
    return HostAddressFault::None;
}

HostNameCheck checkHostName(const QString &name)
{
    // The order of the checks decides which fault is reported. DEL and C1 lie within Latin-1, so
    // the next check would let them through.
    const auto control = std::find_if(name.begin(), name.end(),
                                      [](QChar character) { return character.category() == QChar::Other_Control; });
    if (control != name.end())
        return {HostNameFault::ControlCharacter, control->unicode(), control - name.begin()};
    const auto wide
        = std::find_if(name.begin(), name.end(), [](QChar character) { return character.unicode() > 0xFF; });
    if (wide != name.end())
        return {HostNameFault::BeyondLatin1, wide->unicode(), wide - name.begin()};
    // Every character left is at most 0xFF, hence one UTF-16 unit, and size() counts characters.
    // The position reported is that of the first one too many.
    if (name.size() > HOST_NAME_TYPING_LIMIT)
        return {HostNameFault::TooLong, 0, HOST_NAME_TYPING_LIMIT};
    return {};
}

} // namespace core
