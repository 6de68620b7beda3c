/*
 * Builds the headers in a zeroed array, fills in the fields that differ from 0, then appends the
 * datagram's bytes. The length fields describe the datagram on the wire, while the bytes that
 * follow may be fewer.
 */
#include "core/capture/Ipv4UdpPacket.h"

#include <algorithm>
#include <array>

namespace core {
namespace {

constexpr std::uint8_t VERSION_4_FIVE_WORDS = 0x45;
constexpr std::uint8_t TIME_TO_LIVE = 64;
constexpr std::uint8_t PROTOCOL_UDP = 17;
constexpr std::size_t CHECKSUM_OFFSET = 10;

void putBigEndian16(std::uint8_t *at, std::uint16_t value)
{
    at[0] = std::uint8_t(value >> 8);
    at[1] = std::uint8_t(value);
}

void putAddress(std::uint8_t *at, const Ipv4Address &address)
{
    const Octets octets = address.octets();
    std::copy(octets.begin(), octets.end(), at);
}

} // namespace

// Adds the ten 16-bit words, at most 0x9FFF6 in all, so 32 bits hold the sum.
std::uint16_t ipv4HeaderChecksum(std::span<const std::uint8_t, IPV4_HEADER_SIZE> header)
{
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < header.size(); at += 2)
        sum += std::uint32_t(header[at]) << 8 | header[at + 1];
    // One fold can carry again: 0x1FFFF becomes 0x10000, then 1, and the result is 0xFFFE.
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

QByteArray ipv4UdpPacket(const CaptureEndpoint &source, const CaptureEndpoint &destination,
                         std::span<const std::uint8_t> bytes, std::size_t payloadLength)
{
    // Never less than the bytes given, and at most 65507, so that with 28 bytes of headers the
    // total length just fits its 16 bits as 65535.
    const std::size_t wireLength = std::min(std::max(payloadLength, bytes.size()), LONGEST_UDP_PAYLOAD);
    const std::size_t kept = std::min(bytes.size(), wireLength);

    // Identification, flags and fragment offset stay 0: the datagram was
    // never seen as fragments, and the kernel's choice of them is not known.
    std::array<std::uint8_t, IPV4_UDP_HEADERS_SIZE> headers{};
    headers[0] = VERSION_4_FIVE_WORDS;
    putBigEndian16(&headers[2], std::uint16_t(IPV4_UDP_HEADERS_SIZE + wireLength));
    headers[8] = TIME_TO_LIVE;
    headers[9] = PROTOCOL_UDP;
    putAddress(&headers[12], source.address);
    putAddress(&headers[16], destination.address);
    // Must come after every other IPv4 field is set and while the checksum field is still 0, since
    // the sum covers both.
    putBigEndian16(&headers[CHECKSUM_OFFSET],
                   ipv4HeaderChecksum(std::span<const std::uint8_t, IPV4_HEADER_SIZE>(headers.data(), IPV4_HEADER_SIZE)));

    std::uint8_t *udp = headers.data() + IPV4_HEADER_SIZE;
    putBigEndian16(&udp[0], source.port);
    putBigEndian16(&udp[2], destination.port);
    // Counts the UDP header too: 100 bytes of payload give 108 here and 128 in the IPv4 header.
    putBigEndian16(&udp[4], std::uint16_t(UDP_HEADER_SIZE + wireLength));

    QByteArray packet;
    packet.reserve(qsizetype(headers.size() + kept));
    packet.append(reinterpret_cast<const char *>(headers.data()), qsizetype(headers.size()));
    packet.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(kept));
    return packet;
}

} // namespace core
