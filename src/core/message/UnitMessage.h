#pragma once
// The unit message: "{", a one-byte code, "}", then a payload. No length field,
// no checksum: a message is exactly as long as its datagram.

#include "core/message/Ipv4.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using Bytes = std::vector<std::uint8_t>;

enum MessageCode : std::uint8_t {
    MSG_DHCP = 1,
    MSG_NTP_ENABLE = 2,
    MSG_HOSTNAME = 3,
    MSG_GATEWAY = 10,
    MSG_NETMASK = 11,
    MSG_IP = 12,
    MSG_MAC = 13, // read only: never sent as a setting
    MSG_NTP_SERVER = 14,
    MSG_DISCOVER = 200,
};

// A query for item c carries the code QUERY_OFFSET + c and no payload.
inline constexpr std::uint8_t QUERY_OFFSET = 100;

inline constexpr std::uint16_t UNIT_PORT = 33334;
inline constexpr std::uint16_t LISTEN_PORT = 33333;
inline constexpr std::string_view BROADCAST_ADDRESS = "255.255.255.255";
inline constexpr std::size_t RECEIVE_BUFFER_SIZE = 201;

inline constexpr std::uint8_t OPEN_BRACE = 0x7B;
inline constexpr std::uint8_t CLOSE_BRACE = 0x7D;
inline constexpr std::size_t HEAD_SIZE = 3;

// Discovery answers carry at most 12 name bytes, host name answers 13.
inline constexpr std::size_t UNIT_NAME_LIMIT = 12;
inline constexpr std::size_t HOST_NAME_LIMIT = 13;
inline constexpr std::size_t MAC_SIZE = 6;

using MacAddress = std::array<std::uint8_t, MAC_SIZE>;

// Eight-bit text: every byte is one character of the same code (Latin-1).
using Text8 = std::string;

Bytes buildMessage(std::uint8_t code, std::span<const std::uint8_t> payload = {});
Bytes buildQuery(std::uint8_t itemCode);
Bytes buildDiscovery();
Bytes buildFlag(std::uint8_t code, bool on);
Bytes buildHostName(std::string_view name);
Bytes buildAddress(std::uint8_t code, const Octets &address);

// The first RECEIVE_BUFFER_SIZE bytes of a datagram over a zeroed buffer, so
// that every position past the datagram's end reads as 0.
class ReceiveBuffer final
{
public:
    explicit ReceiveBuffer(std::span<const std::uint8_t> datagram);

    std::uint8_t at(std::size_t position) const;
    bool startsWithBrace() const { return at(0) == OPEN_BRACE; }
    // Byte 2 is never examined: units are accepted whatever they put there.
    std::uint8_t code() const { return at(1); }

    bool flag() const;           // on exactly when byte 3 is 0x01
    Octets address() const;      // bytes 3 to 6
    Text8 hostName() const;      // up to 13 bytes, ends at the first 0
    Text8 unitName() const;      // up to 12 bytes, ends at the first 0
    MacAddress mac() const;      // bytes 3 to 8
    std::string macText() const; // the same as "00-1A-2B-3C-4D-5E"

    const std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> &bytes() const { return m_bytes; }

private:
    Text8 nameUpTo(std::size_t limit) const;

    std::array<std::uint8_t, RECEIVE_BUFFER_SIZE> m_bytes{};
};

std::string formatMac(std::span<const std::uint8_t, MAC_SIZE> mac);

} // namespace core
