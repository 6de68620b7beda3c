#pragma once
// Received datagrams as the listener hands them over, written as hex text.

#include "TestBytes.h"
#include "core/message/Ipv4.h"
#include "core/net/ReceivedDatagram.h"

#include <QtGlobal>

#include <stdexcept>
#include <string>

inline core::Ipv4Address testAddress(const char *dotted)
{
    const auto octets = core::parseDotted(dotted);
    if (!octets)
        throw std::invalid_argument(std::string("not an address: ") + dotted);
    return core::Ipv4Address(*octets);
}

inline core::ReceivedDatagram receivedFrom(const char *sender, quint16 senderPort, const ByteVector &bytes)
{
    core::ReceivedDatagram datagram;
    datagram.bytes = bytes;
    datagram.senderAddress = testAddress(sender);
    datagram.senderPort = senderPort;
    datagram.localPort = core::LISTEN_PORT;
    return datagram;
}

inline core::ReceivedDatagram receivedFrom(const char *sender, quint16 senderPort, const char *hex)
{
    return receivedFrom(sender, senderPort, hexBytes(hex));
}
