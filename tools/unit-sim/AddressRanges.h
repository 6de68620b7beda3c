#pragma once
// The address ranges a run may use, for its units and for the peers it answers.
// Loopback always; the test LANs only when the run says it lives in a network
// namespace that scripts/two-lans made, where those ranges cannot reach a real
// network either.

#include "SimAddress.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unitsim {

struct AddressRange {
    Octets network{};
    std::uint8_t prefixLength = 0;

    bool contains(const Octets &address) const;
    // Inside, and neither the range's network nor its broadcast address.
    bool canCarryUnit(const Octets &address) const;
    std::string text() const;     // 10.0.0.0/8
    std::string spanText() const; // 10.0.0.1 to 10.255.255.254
};

inline constexpr AddressRange LOOPBACK_RANGE{{127, 0, 0, 0}, 8};
inline constexpr std::array TEST_LAN_RANGES{AddressRange{{10, 0, 0, 0}, 8}, AddressRange{{192, 168, 0, 0}, 16}};

class AddressRanges final
{
public:
    explicit AddressRanges(bool testLan);

    bool contains(const Octets &address) const;
    std::optional<AddressRange> rangeOf(const Octets &address) const;
    // 127.0.0.0/8, or 127.0.0.0/8, 10.0.0.0/8 and 192.168.0.0/16
    std::string text() const;

private:
    std::vector<AddressRange> m_ranges;
};

// "A, B and C", for help and error texts.
std::string listText(const std::vector<AddressRange> &ranges);

} // namespace unitsim
