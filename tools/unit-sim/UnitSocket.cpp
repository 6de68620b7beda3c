#include "UnitSocket.h"

#include "PacketInfo.h"
#include "SimAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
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
    , m_buffer(MAX_DATAGRAM_SIZE)
    , m_ranges(std::move(ranges))
    , m_broadcastAnswers(broadcastAnswers)
{
    if (!m_socket.valid())
        throwErrno("cannot open a UDP socket");
    // The kernel's arrival time, so that the log shows the gaps between
    // datagrams as they came, not as this process got round to them.
    if (!packetinfo::requestArrivalTimes(fd()))
        throwErrno("cannot ask for arrival times");
    if (!packetinfo::requestPacketInfo(fd()))
        throwErrno("cannot ask for IP_PKTINFO");
    // Past net.core.rmem_max where the namespace lets us; else as far as it goes.
    if (::setsockopt(fd(), SOL_SOCKET, SO_RCVBUFFORCE, &RECEIVE_BUFFER_BYTES, sizeof RECEIVE_BUFFER_BYTES) != 0)
        ::setsockopt(fd(), SOL_SOCKET, SO_RCVBUF, &RECEIVE_BUFFER_BYTES, sizeof RECEIVE_BUFFER_BYTES);
    const int on = 1;
    if (m_broadcastAnswers && ::setsockopt(fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        throwErrno("cannot ask for SO_BROADCAST");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(UNIT_PORT);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        throwErrno("cannot bind 0.0.0.0:" + std::to_string(UNIT_PORT));
}

std::optional<Datagram> UnitSocket::receive()
{
    const auto arrival = packetinfo::receive(fd(), m_buffer);
    if (!arrival) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return std::nullopt;
        throwErrno("cannot receive");
    }
    Datagram datagram;
    datagram.data.assign(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(arrival->size));
    datagram.sender = fromInAddr(arrival->sender.sin_addr);
    datagram.senderPort = ntohs(arrival->sender.sin_port);
    datagram.destination = fromInAddr(arrival->destination);
    if (arrival->kernelTime)
        datagram.arrival = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(*arrival->kernelTime));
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
        throw std::invalid_argument("refusing to send from " + dottedText(from) + " to " + dottedText(to)
                                    + ": outside " + m_ranges.text());
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr = toInAddr(to);
    // The socket is bound to 0.0.0.0; the source address of each answer is
    // chosen here, so that it comes from the unit that gives it.
    packetinfo::Departure departure;
    departure.source = toInAddr(from);
    if (!packetinfo::send(fd(), destination, bytes, departure))
        throwErrno("cannot send to " + endpointText(to, port));
}

} // namespace unitsim
