/*
 * Splits a fuzz input into a sender and a body that is not copied, so the input must outlive the
 * returned datagram.
 */
#include "FuzzInput.h"

#include "core/message/UnitMessage.h"
#include "core/net/ListeningEndpoint.h"

#include <algorithm>
#include <cstring>

namespace fuzzinput {

core::ReceivedDatagram datagramFrom(const std::uint8_t *data, std::size_t size)
{
    std::uint8_t sender[SENDER_SIZE] = {};
    const std::size_t senderBytes = std::min(size, SENDER_SIZE);
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (senderBytes != 0)
        std::memcpy(sender, data, senderBytes);
    const std::size_t kept = std::min(size - senderBytes, core::DEFAULT_BUFFER_SIZE);
    core::ReceivedDatagram datagram;
    datagram.bytes = std::span(data + senderBytes, kept);
    datagram.senderAddress = core::Ipv4Address(core::Octets{sender[0], sender[1], sender[2], sender[3]});
    // Sender bytes 0x1F and 0x90 give 7936 + 144, port 8080.
    datagram.senderPort = std::uint16_t(sender[4] << 8 | sender[5]);
    datagram.localPort = core::LISTEN_PORT;
    return datagram;
}

} // namespace fuzzinput
