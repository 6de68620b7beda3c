#pragma once
// The IPv4 and UDP headers a capture puts before a datagram's bytes, so that a
// reader sees the real ends of the conversation. The IPv4 header carries its
// checksum; the UDP checksum is 0, "none", which IPv4 allows: the bytes were
// never on the wire in this form, so a sum over them would prove nothing.

#include "core/capture/CapturedDatagram.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

inline constexpr std::size_t IPV4_HEADER_SIZE = 20;
inline constexpr std::size_t UDP_HEADER_SIZE = 8;
inline constexpr std::size_t IPV4_UDP_HEADERS_SIZE = IPV4_HEADER_SIZE + UDP_HEADER_SIZE;
// The longest payload an IPv4 UDP datagram can carry: longer lengths cannot
// stand in its length fields and are held at this.
inline constexpr std::size_t LONGEST_UDP_PAYLOAD = 0xFFFF - IPV4_UDP_HEADERS_SIZE;

// The headers for a datagram of payloadLength bytes, then the bytes given
// (which may be fewer: a datagram cut short).
QByteArray ipv4UdpPacket(const CaptureEndpoint &source, const CaptureEndpoint &destination,
                         std::span<const std::uint8_t> bytes, std::size_t payloadLength);

// The Internet checksum (RFC 1071) of an IPv4 header whose checksum field
// holds 0.
std::uint16_t ipv4HeaderChecksum(std::span<const std::uint8_t, IPV4_HEADER_SIZE> header);

} // namespace core
