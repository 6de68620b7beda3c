/*
 * Opens one IPv4 UDP descriptor, configures and sends on it, and closes it with the object.
 * Failures are raised as errors, except for the receive buffer request, whose result is ignored.
 * Sending goes through sendmsg rather than sendto, because only there can a control message name
 * the outgoing interface. resolveAddress needs no socket and reports the resolver's own codes
 * instead of errno.
 */
#include "core/net/DatagramSocket.h"

#include "core/message/Ipv4.h"
#include "core/net/SocketErrors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace core {
namespace {

sockaddr_in socketAddress(const Endpoint &endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = endpoint.address;
    address.sin_port = htons(endpoint.port);
    return address;
}

} // namespace

DatagramSocket::DatagramSocket()
    : m_handle(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
{
    // Raising here leaves the constructor, so the destructor does not run and close() never gets
    // the negative handle.
    if (m_handle < 0)
        raiseCannotAllocate();
}

DatagramSocket::~DatagramSocket()
{
    ::close(m_handle);
}

void DatagramSocket::bindAny(std::uint16_t port)
{
    const sockaddr_in address = socketAddress({htonl(INADDR_ANY), port});
    if (::bind(m_handle, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        raiseBindError(errno);
}

// After bindAny(0) this gives the port the kernel picked; on a socket not bound yet it gives 0.
std::uint16_t DatagramSocket::localPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_handle, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        raiseSocketError(errno);
    return ntohs(address.sin_port);
}

void DatagramSocket::enableBroadcast()
{
    const int on = 1;
    if (::setsockopt(m_handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        raiseSocketError(errno);
}

void DatagramSocket::requestReceiveBuffer(int bytes)
{
    // Best effort: a smaller buffer only means more loss under a flood.
    ::setsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void DatagramSocket::reportArrivalInterface()
{
    const int on = 1;
    if (::setsockopt(m_handle, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        raiseSocketError(errno);
}

void DatagramSocket::sendTo(const Endpoint &destination, std::span<const std::uint8_t> bytes, unsigned viaInterface)
{
    sockaddr_in address = socketAddress(destination);
    // iovec has only a non-const pointer, hence the cast; sendmsg does not write to the payload.
    iovec payload{const_cast<std::uint8_t *>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    int flags = 0;
    if (viaInterface != 0) {
        // Units are found by a broadcast, which no router passes on: a unit
        // heard on an interface lies on its link, even on a subnet of its own.
        // MSG_DONTROUTE keeps a route through that interface (the default
        // route's gateway, say) from taking the datagram instead.
        flags = MSG_DONTROUTE;
        // CMSG_FIRSTHDR reads the control pointer and length, so both must be set before it is
        // called.
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // ipi_spec_dst stays zero, which leaves the choice of source address to the kernel.
        info.ipi_ifindex = int(viaInterface);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    ssize_t sent;
    do {
        sent = ::sendmsg(m_handle, &message, flags);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        // An IPv4 datagram holds at most 65535 - 20 - 8 = 65507 bytes of payload, so 65508 bytes
        // end here.
        if (errno == EMSGSIZE)
            raisePackageTooBig();
        raiseSocketError(errno);
    }
    if (std::size_t(sent) != bytes.size())
        raiseNotAllSent();
}

std::uint32_t resolveAddress(const std::string &text)
{
    if (const auto octets = parseDotted(text))
        return Ipv4Address(*octets).networkOrder();
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (const int result = ::getaddrinfo(text.c_str(), nullptr, &hints, &found); result != 0)
        raiseResolverError(result);
    // The address is copied out before the list that holds it is freed.
    const std::uint32_t address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

} // namespace core
