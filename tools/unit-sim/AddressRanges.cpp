/*
 * Decides which IPv4 addresses a run may use, by comparing them as 32-bit numbers under a range's
 * prefix mask. The tests build on hostMask(), which gives the bits below the prefix. The range
 * list is filled in the constructor and only read afterwards, with loopback as its first entry.
 */
#include "AddressRanges.h"

#include "SimAddress.h"

namespace unitsim {

namespace {

inline constexpr unsigned ADDRESS_BITS = 32;

std::uint32_t hostMask(std::uint8_t prefixLength)
{
    // Shifting a 32-bit value by 32 is undefined, so /32 is caught first. A prefix of 8 gives
    // 0x00FFFFFF.
    return prefixLength >= ADDRESS_BITS ? 0 : 0xFFFFFFFFu >> prefixLength;
}

} // namespace

bool AddressRange::contains(const Octets &address) const
{
    // Only the address is masked, so network must have its host bits zero.
    return (toNumber(address) & ~hostMask(prefixLength)) == toNumber(network);
}

bool AddressRange::canCarryUnit(const Octets &address) const
{
    const std::uint32_t host = toNumber(address) & hostMask(prefixLength);
    return contains(address) && host != 0 && host != hostMask(prefixLength);
}

std::string AddressRange::text() const
{
    return dottedText(network) + '/' + std::to_string(prefixLength);
}

std::string AddressRange::spanText() const
{
    const std::uint32_t lastHost = hostMask(prefixLength) - 1;
    return dottedText(*unitsim::advance(network, 1)) + " to "
           + dottedText(*unitsim::advance(network, lastHost));
}

AddressRanges::AddressRanges(bool testLan)
    : m_ranges{LOOPBACK_RANGE}
{
    if (testLan)
        m_ranges.insert(m_ranges.end(), TEST_LAN_RANGES.begin(), TEST_LAN_RANGES.end());
}

bool AddressRanges::contains(const Octets &address) const
{
    return rangeOf(address).has_value();
}

std::optional<AddressRange> AddressRanges::rangeOf(const Octets &address) const
{
    for (const AddressRange &range : m_ranges) {
        if (range.contains(address))
            return range;
    }
    return std::nullopt;
}

std::string AddressRanges::text() const
{
    return listText(m_ranges);
}

std::string listText(const std::vector<AddressRange> &ranges)
{
    std::string text;
    for (std::size_t index = 0; index < ranges.size(); ++index) {
        if (index > 0)
            text += index + 1 == ranges.size() ? " and " : ", ";
        text += ranges[index].text();
    }
    return text;
}

} // namespace unitsim
