/*
 * Builds the messages that units send and reads the ones they get. The encoders all go through
 * encodeMessage(), which puts the head before the payload. The field readers all go through at()
 * or payload(), which keep within the datagram, so callers need no length check of their own.
 */
#include "UnitCodec.h"

#include <algorithm>

namespace unitsim {

namespace {

inline constexpr std::uint8_t FLAG_ON = 0x01;
inline constexpr std::uint8_t FLAG_OFF = 0x00;
inline constexpr std::uint8_t NAME_END = 0x00;

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    // The span borrows the text's bytes and must not outlive them; both callers have
    // encodeMessage() copy them at once.
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

} // namespace

Bytes encodeMessage(std::uint8_t code, std::span<const std::uint8_t> payload)
{
    Bytes message(HEAD_SIZE + payload.size());
    message[0] = OPEN_BRACE;
    message[1] = code;
    message[2] = CLOSE_BRACE;
    std::copy(payload.begin(), payload.end(), message.begin() + HEAD_SIZE);
    return message;
}

Bytes encodeFlag(std::uint8_t code, bool on)
{
    const std::uint8_t payload[] = {on ? FLAG_ON : FLAG_OFF};
    return encodeMessage(code, payload);
}

Bytes encodeAddress(std::uint8_t code, const Octets &address)
{
    return encodeMessage(code, address);
}

Bytes encodeHostName(std::string_view name)
{
    Bytes message = encodeMessage(CODE_HOSTNAME, bytesOf(name));
    // The end mark follows the name and is not part of the head: "ab" becomes 7B 03 7D 61 62 00.
    message.push_back(NAME_END);
    return message;
}

Bytes encodeMac(const MacBytes &mac)
{
    return encodeMessage(CODE_MAC, mac);
}

Bytes encodeDiscoveryAnswer(std::string_view name)
{
    return encodeMessage(CODE_DISCOVER, bytesOf(name));
}

std::uint8_t MessageReader::at(std::size_t position) const
{
    return position < m_datagram.size() ? m_datagram[position] : 0;
}

std::span<const std::uint8_t> MessageReader::payload() const
{
    // subspan() must not start past the end, so a datagram shorter than the head gives an empty
    // payload here.
    return m_datagram.size() > HEAD_SIZE ? m_datagram.subspan(HEAD_SIZE) : std::span<const std::uint8_t>{};
}

bool MessageReader::flag() const
{
    return at(HEAD_SIZE) == FLAG_ON;
}

Octets MessageReader::address() const
{
    return {at(HEAD_SIZE), at(HEAD_SIZE + 1), at(HEAD_SIZE + 2), at(HEAD_SIZE + 3)};
}

MacBytes MessageReader::mac() const
{
    MacBytes mac{};
    for (std::size_t index = 0; index < mac.size(); ++index)
        mac[index] = at(HEAD_SIZE + index);
    return mac;
}

Text8 MessageReader::name() const
{
    const auto bytes = payload();
    // Without a 00, std::find gives the end and the whole payload is the name.
    return Text8(bytes.begin(), std::find(bytes.begin(), bytes.end(), NAME_END));
}

} // namespace unitsim
