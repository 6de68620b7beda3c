#pragma once
// The one socket of all units: bound to 0.0.0.0:33334, so that it gets both
// broadcasts and datagrams to any unit address; it learns each datagram's
// destination and sends each answer from the answering unit's address.

#include "AddressRanges.h"
#include "Datagram.h"
#include "FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <span>

namespace unitsim {

class UnitSocket final
{
public:
    // Throws std::system_error when the port cannot be had. Only a socket
    // made for broadcast answers may send to 255.255.255.255.
    UnitSocket(AddressRanges ranges, bool broadcastAnswers);

    int fd() const { return m_socket.get(); }

    // The next waiting datagram, or nothing when none is waiting.
    std::optional<Datagram> receive();

    // Throws std::system_error when the send fails, and std::invalid_argument
    // for any address outside the ranges: those are never sent to or from.
    void send(const Octets &from, const Octets &to, std::uint16_t port, std::span<const std::uint8_t> bytes);

private:
    bool maySend(const Octets &from, const Octets &to) const;

    FileDescriptor m_socket;
    Bytes m_buffer; // each datagram lands here first, so that none needs a buffer of its own that large
    AddressRanges m_ranges;
    bool m_broadcastAnswers;
};

} // namespace unitsim
