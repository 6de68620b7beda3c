#pragma once
// The unit message as a unit speaks it: "{", a one-byte code, "}", then a
// payload; no length field and no checksum, so a message is exactly as long
// as its datagram. The simulator's own: it is the peer that the program's
// messages are tried against, so it shares none of the program's code.

#include "SimAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace unitsim {

using Bytes = std::vector<std::uint8_t>;
// Eight-bit text: every byte one character, as names travel.
using Text8 = std::string;
using MacBytes = std::array<std::uint8_t, 6>;

inline constexpr std::uint16_t UNIT_PORT = 33334;   // where units listen
inline constexpr std::uint16_t ANSWER_PORT = 33333; // where their answers go, whatever port asked

inline constexpr std::uint8_t OPEN_BRACE = 0x7B;
inline constexpr std::uint8_t CLOSE_BRACE = 0x7D;
inline constexpr std::size_t HEAD_SIZE = 3;
// As far as a receiver of this format reads a datagram.
inline constexpr std::size_t EXAMINED_SIZE = 201;

// Each item's code, in its setting, its answer and (plus QUERY_BASE) its query.
inline constexpr std::uint8_t CODE_DHCP = 1;
inline constexpr std::uint8_t CODE_NTP = 2;
inline constexpr std::uint8_t CODE_HOSTNAME = 3;
inline constexpr std::uint8_t CODE_GATEWAY = 10;
inline constexpr std::uint8_t CODE_NETMASK = 11;
inline constexpr std::uint8_t CODE_IP = 12;
inline constexpr std::uint8_t CODE_MAC = 13; // read only
inline constexpr std::uint8_t CODE_NTP_SERVER = 14;
inline constexpr std::uint8_t CODE_DISCOVER = 200;
// A query for item c carries the code QUERY_BASE + c and no payload.
inline constexpr std::uint8_t QUERY_BASE = 100;

// Every code from QUERY_BASE up to the discovery's asks for an item, known or not.
constexpr bool isQueryCode(std::uint8_t code)
{
    return code >= QUERY_BASE && code < CODE_DISCOVER;
}

// The head, then the payload as it is.
Bytes encodeMessage(std::uint8_t code, std::span<const std::uint8_t> payload = {});
// One byte: 01 on, 00 off.
Bytes encodeFlag(std::uint8_t code, bool on);
// The four octets, the first first.
Bytes encodeAddress(std::uint8_t code, const Octets &address);
// Every byte of the name, then 00.
Bytes encodeHostName(std::string_view name);
Bytes encodeMac(const MacBytes &mac);
// Every byte of the name, and no 00.
Bytes encodeDiscoveryAnswer(std::string_view name);

// A datagram read as a unit message; every position past its end reads as 00,
// so a short payload reads as if the missing bytes were 00.
class MessageReader final
{
public:
    explicit MessageReader(std::span<const std::uint8_t> datagram)
        : m_datagram(datagram)
    {
    }

    std::uint8_t at(std::size_t position) const;
    std::size_t size() const { return m_datagram.size(); }
    // Byte 2 is not looked at: the code is byte 1 whatever stands there.
    bool isUnitMessage() const { return at(0) == OPEN_BRACE; }
    std::uint8_t code() const { return at(1); }
    std::span<const std::uint8_t> payload() const;

    bool flag() const;      // on exactly when byte 3 is 01
    Octets address() const; // bytes 3 to 6
    MacBytes mac() const;   // bytes 3 to 8
    // From byte 3 up to the first 00 or the datagram's end, with no length
    // limit: a unit keeps what it was sent.
    Text8 name() const;

private:
    std::span<const std::uint8_t> m_datagram;
};

} // namespace unitsim
