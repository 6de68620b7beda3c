/*
 * Builds outgoing messages and reads received ones. The builders all end in buildMessage, which
 * sets the three-byte head before the payload. ReceiveBuffer copies a datagram into a fixed array,
 * and its readers take the payload right behind the head without looking at the code, so the
 * caller has to pick the reader that fits.
 */
#include "core/message/UnitMessage.h"

#include <algorithm>
#include <cstdio>

namespace core {

Bytes buildMessage(std::uint8_t code, std::span<const std::uint8_t> payload)
{
    Bytes message;
    message.reserve(HEAD_SIZE + payload.size());
    message.push_back(OPEN_BRACE);
    message.push_back(code);
    message.push_back(CLOSE_BRACE);
    for (const std::uint8_t byte : payload)
        message.push_back(byte);
    return message;
}

Bytes buildQuery(std::uint8_t itemCode)
{
    // The sum must fit one byte: item codes above 155 would wrap round.
    return buildMessage(static_cast<std::uint8_t>(QUERY_OFFSET + itemCode));
}

Bytes buildDiscovery()
{
    return buildMessage(MSG_DISCOVER);
}

Bytes buildFlag(std::uint8_t code, bool on)
{
    const std::uint8_t payload[] = {static_cast<std::uint8_t>(on ? 0x01 : 0x00)};
    return buildMessage(code, payload);
}

Bytes buildHostName(std::string_view name)
{
    Bytes payload(name.begin(), name.end());
    // The closing zero is part of the payload, so an empty name still sends one byte.
    payload.push_back(0x00);
    return buildMessage(MSG_HOSTNAME, payload);
}

Bytes buildAddress(std::uint8_t code, const Octets &address)
{
    return buildMessage(code, address);
}

ReceiveBuffer::ReceiveBuffer(std::span<const std::uint8_t> datagram)
{
    // A longer datagram is cut here, a shorter one leaves the zeros behind it in place.
    const auto count = std::min(datagram.size(), m_bytes.size());
    std::copy_n(datagram.begin(), count, m_bytes.begin());
}

std::uint8_t ReceiveBuffer::at(std::size_t position) const
{
    return position < m_bytes.size() ? m_bytes[position] : 0;
}

bool ReceiveBuffer::flag() const
{
    return at(HEAD_SIZE) == 0x01;
}

Octets ReceiveBuffer::address() const
{
    // A datagram that ends after byte 4 gives 0 for the last two octets.
    return {at(HEAD_SIZE), at(HEAD_SIZE + 1), at(HEAD_SIZE + 2), at(HEAD_SIZE + 3)};
}

Text8 ReceiveBuffer::nameUpTo(std::size_t limit) const
{
    // Every discovery answer passes here: the name is made in one piece.
    static_assert(HEAD_SIZE + HOST_NAME_LIMIT <= RECEIVE_BUFFER_SIZE);
    const auto begin = m_bytes.begin() + HEAD_SIZE;
    // Without a zero in range, find returns the end and the name has exactly limit bytes. The
    // limit must not exceed HOST_NAME_LIMIT, the length the assertion above covers.
    const auto end = std::find(begin, begin + std::ptrdiff_t(limit), std::uint8_t{0});
    return Text8(begin, end);
}

Text8 ReceiveBuffer::hostName() const
{
    return nameUpTo(HOST_NAME_LIMIT);
}

Text8 ReceiveBuffer::unitName() const
{
    return nameUpTo(UNIT_NAME_LIMIT);
}

MacAddress ReceiveBuffer::mac() const
{
    MacAddress mac;
    std::copy_n(m_bytes.begin() + HEAD_SIZE, MAC_SIZE, mac.begin());
    return mac;
}

std::string ReceiveBuffer::macText() const
{
    return formatMac(std::span<const std::uint8_t, MAC_SIZE>(m_bytes.data() + HEAD_SIZE, MAC_SIZE));
}

std::string formatMac(std::span<const std::uint8_t, MAC_SIZE> mac)
{
    // Twelve hex digits, five dashes and the closing zero make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

} // namespace core
