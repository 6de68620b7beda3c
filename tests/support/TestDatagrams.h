#pragma once
// Received datagrams as the listener hands them over, written as hex text.
// A record only views its bytes, so a test datagram keeps them beside it and
// makes the record when it is handed over.

#include "TestBytes.h"
#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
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

struct TestDatagram {
    ByteVector bytes;
    core::Ipv4Address sender;
    quint16 senderPort = 0;

    // Valid while this datagram lives.
    core::ReceivedDatagram record() const { return {bytes, sender, senderPort, core::LISTEN_PORT, {}, 0}; }
    operator core::ReceivedDatagram() const { return record(); }
};

inline TestDatagram receivedFrom(const char *sender, quint16 senderPort, const ByteVector &bytes)
{
    return {bytes, testAddress(sender), senderPort};
}

inline TestDatagram receivedFrom(const char *sender, quint16 senderPort, const char *hex)
{
    return receivedFrom(sender, senderPort, hexBytes(hex));
}
