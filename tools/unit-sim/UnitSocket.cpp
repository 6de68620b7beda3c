#include "UnitSocket.h"

#include "SimAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace unitsim {

namespace {

// Larger than any UDP payload, so that no datagram is cut before it is shown.
inline constexpr std::size_t MAX_DATAGRAM_SIZE = 65536;
// A thousand units read at once get eight thousand queries within a third of
// a second; a real network spreads them over as many units, but here one
// process takes them all, and the default receive buffer holds a few hundred.
inline constexpr int RECEIVE_BUFFER_BYTES = 16 * 1024 * 1024;

[[noreturn]] void throwErrno(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

UnitSocket::UnitSocket(AddressRanges ranges, bool broadcastAnswers)
    : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    , m_ranges(std::move(ranges))
    , m_broadcastAnswers(broadcastAnswers)
{
    if (!m_socket.valid())
        throwErrno("cannot open a UDP socket");
    const int on = 1;
    // The kernel's arrival time, so that the log shows the gaps between
    // datagrams as they came, not as this process got round to them.
    if (::setsockopt(fd(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
        throwErrno("cannot ask for arrival times");
    if (::setsockopt(fd(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0)
        throwErrno("cannot ask for IP_PKTINFO");
    // Past net.core.rmem_max where the namespace lets us; else as far as it goes.
    if (::setsockopt(fd(), SOL_SOCKET, SO_RCVBUFFORCE, &RECEIVE_BUFFER_BYTES, sizeof RECEIVE_BUFFER_BYTES) != 0)
        ::setsockopt(fd(), SOL_SOCKET, SO_RCVBUF, &RECEIVE_BUFFER_BYTES, sizeof RECEIVE_BUFFER_BYTES);
    if (m_broadcastAnswers && ::setsockopt(fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        throwErrno("cannot ask for SO_BROADCAST");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(core::UNIT_PORT);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        throwErrno("cannot bind 0.0.0.0:" + std::to_string(core::UNIT_PORT));
}

std::optional<Datagram> UnitSocket::receive()
{
    Datagram datagram;
    datagram.data.resize(MAX_DATAGRAM_SIZE);
    sockaddr_in sender{};
    iovec buffer{datagram.data.data(), datagram.data.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec))];
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;

    const ssize_t size = ::recvmsg(fd(), &message, 0);
    if (size < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return std::nullopt;
        throwErrno("cannot receive");
    }
    datagram.data.resize(static_cast<std::size_t>(size));
    datagram.sender = fromInAddr(sender.sin_addr);
    datagram.senderPort = ntohs(sender.sin_port);
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            datagram.destination = fromInAddr(info.ipi_addr);
        } else if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            datagram.arrival
                = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
        }
    }
    return datagram;
}

bool UnitSocket::maySend(const Octets &from, const Octets &to) const
{
    // A broadcast leaves by the interface that holds its source address, so a
    // unit address in range keeps it on the same network as a unicast.
    const bool toAllowed = m_ranges.contains(to) || (m_broadcastAnswers && to == LIMITED_BROADCAST);
    return m_ranges.contains(from) && toAllowed;
}

void UnitSocket::send(const Octets &from, const Octets &to, std::uint16_t port, std::span<const std::uint8_t> bytes)
{
    if (!maySend(from, to))
        throw std::invalid_argument("refusing to send from " + core::dottedText(from) + " to " + core::dottedText(to)
                                    + ": outside " + m_ranges.text());
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr = toInAddr(to);
    iovec buffer{const_cast<std::uint8_t *>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))]{};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &buffer;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // The socket is bound to 0.0.0.0; the source address of each answer is
    // chosen here, so that it comes from the unit that gives it.
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = toInAddr(from);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    if (::sendmsg(fd(), &message, 0) < 0)
        throwErrno("cannot send to " + endpointText(to, port));
}

} // namespace unitsim
