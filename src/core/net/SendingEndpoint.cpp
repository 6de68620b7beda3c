/*
 * Keeps one socket across sends, opened by activation or by the first send that finds none, until
 * deactivation drops it.
 */
#include "core/net/SendingEndpoint.h"

namespace core {

void SendingEndpoint::setActive(bool active)
{
    if (!active)
        m_socket.reset();
    else if (!m_socket)
        open();
}

void SendingEndpoint::open()
{
    auto socket = std::make_unique<DatagramSocket>();
    socket->enableBroadcast();
    // Stored and counted only once broadcasting is enabled, so a throw before this leaves the
    // endpoint inactive.
    m_socket = std::move(socket);
    ++m_socketsOpened;
}

void SendingEndpoint::send(const std::string &address, std::uint16_t port, std::span<const std::uint8_t> bytes,
                           unsigned viaInterface)
{
    // Resolved before opening, so a failed lookup opens no socket.
    const Endpoint destination{resolveAddress(address), port};
    if (!m_socket)
        open();
    m_socket->sendTo(destination, bytes, viaInterface);
}

std::optional<std::uint16_t> SendingEndpoint::localPort() const
{
    if (!m_socket)
        return std::nullopt;
    return m_socket->localPort();
}

} // namespace core
