#pragma once
// The sending endpoint: at most one socket, opened when first needed with
// SO_BROADCAST and never bound, so the system picks its source port. Each
// socket opened anew sends from a new port. On Windows a send through an
// interface binds the socket to that interface's IPv4 address and port 0
// (the system still picks the port), as Windows sends a broadcast out of
// the adapter of the socket's address and no other.

#include "core/net/DatagramSocket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace core {

class SendingEndpoint final
{
public:
    void setActive(bool active);
    bool isActive() const { return m_socket != nullptr; }

    // Sends the bytes as one datagram, through the interface with index
    // viaInterface unless it is 0; raises the failure texts. A failed lookup
    // leaves the endpoint as it was; a failed send keeps the socket.
    void send(const std::string &address, std::uint16_t port, std::span<const std::uint8_t> bytes,
              unsigned viaInterface = 0);

    // The source port of the socket held, once something was sent from it.
    std::optional<std::uint16_t> localPort() const;
    // How many sockets it has opened so far. A new source port would not
    // tell: the kernel may hand a new socket the port of one just closed.
    std::uint64_t socketsOpened() const { return m_socketsOpened; }

private:
    void open();

    std::unique_ptr<DatagramSocket> m_socket;
    std::uint64_t m_socketsOpened = 0;
};

} // namespace core
