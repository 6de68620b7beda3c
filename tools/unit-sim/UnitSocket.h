#pragma once
// The one socket of all units: bound to 0.0.0.0:33334, so that it gets both
// broadcasts and datagrams to any 127.0.0.N; it learns each datagram's
// destination and sends each answer from the answering unit's address.

#include "Datagram.h"
#include "FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <span>

namespace unitsim {

class UnitSocket final
{
public:
    // Throws std::system_error when the port cannot be had.
    UnitSocket();

    int fd() const { return m_socket.get(); }

    // The next waiting datagram, or nothing when none is waiting.
    std::optional<Datagram> receive();

    // Throws std::system_error when the send fails, and std::invalid_argument
    // for any address outside 127.0.0.0/8: those are never sent to.
    void send(const Octets &from, const Octets &to, std::uint16_t port, std::span<const std::uint8_t> bytes);

private:
    FileDescriptor m_socket;
};

} // namespace unitsim
