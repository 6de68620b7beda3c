#pragma once
// IPv4 addresses: four octets, octet 0 being the first of the dotted form, and
// the one place where they are read from and written as text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::size_t OCTET_COUNT = 4;
inline constexpr int MAX_OCTET_VALUE = 255;
inline constexpr int MAX_OCTET_DIGITS = 3;
inline constexpr char OCTET_SEPARATOR = '.';

using Octets = std::array<std::uint8_t, OCTET_COUNT>;

// An address as one number, the first octet in the most significant byte, so
// that it orders and hashes as addresses do.
class Ipv4Address
{
public:
    constexpr Ipv4Address() = default;
    constexpr explicit Ipv4Address(const Octets &octets)
        : m_value(std::uint32_t{octets[0]} << 24 | std::uint32_t{octets[1]} << 16 | std::uint32_t{octets[2]} << 8
                  | std::uint32_t{octets[3]})
    {
    }
    static constexpr Ipv4Address fromNumber(std::uint32_t value)
    {
        Ipv4Address address;
        address.m_value = value;
        return address;
    }
    // As sockets keep it (in_addr.s_addr).
    static Ipv4Address fromNetworkOrder(std::uint32_t networkOrder);
    std::uint32_t networkOrder() const;

    constexpr std::uint32_t number() const { return m_value; }
    constexpr Octets octets() const
    {
        return {std::uint8_t(m_value >> 24), std::uint8_t(m_value >> 16), std::uint8_t(m_value >> 8),
                std::uint8_t(m_value)};
    }
    std::string text() const;

    friend constexpr bool operator==(const Ipv4Address &, const Ipv4Address &) = default;
    friend constexpr bool operator<(const Ipv4Address &a, const Ipv4Address &b) { return a.m_value < b.m_value; }

private:
    std::uint32_t m_value = 0;
};

inline constexpr Ipv4Address LIMITED_BROADCAST{Octets{255, 255, 255, 255}};

// Four numbers without leading zeros joined by points: 10.0.0.7.
std::string dottedText(const Octets &octets);

// Exactly four parts separated by ".", each one to three decimal digits with a
// value up to 255; anything else is not an address.
std::optional<Octets> parseDotted(std::string_view text);

// What an address field makes of typed text. A part that is blank or not a
// decimal number (after trimming blanks) reads as 0, so a half-typed field
// still gives an address; a number above 255 reads as 255, the value the field
// corrects such typing to.
std::uint8_t octetFromTypedText(std::string_view part);
// Parts past the fourth are ignored; missing parts read as 0.
Octets octetsFromTypedText(std::string_view text);
// Four parts of decimal digits (blanks around them allowed): the only text that
// a paste into one octet takes as a whole address.
bool isDottedNumbers(std::string_view text);

} // namespace core

namespace std {
template<> struct hash<core::Ipv4Address> {
    std::size_t operator()(const core::Ipv4Address &address) const noexcept
    {
        return std::hash<std::uint32_t>{}(address.number());
    }
};
} // namespace std
