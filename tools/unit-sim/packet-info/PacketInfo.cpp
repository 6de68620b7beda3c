/*
 * Receives and sends single datagrams with recvmsg and sendmsg, so that addressing and timing
 * travel as control messages beside the bytes. The two request functions have to be called on a
 * socket before receive can report destination, interface or arrival time; otherwise those fields
 * keep their defaults. Sending needs no such preparation. Nothing is kept between calls, and the
 * descriptor stays the caller's.
 */
#include "PacketInfo.h"

#include <sys/socket.h>

#include <cstring>
#include <ctime>

namespace packetinfo {

namespace {

// Room for both control messages a receiving socket may ask for.
constexpr std::size_t RECEIVE_CONTROL_SIZE = CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec));

bool turnOn(int fd, int level, int option)
{
    const int on = 1;
    return ::setsockopt(fd, level, option, &on, sizeof on) == 0;
}

} // namespace

bool requestPacketInfo(int fd)
{
    return turnOn(fd, IPPROTO_IP, IP_PKTINFO);
}

bool requestArrivalTimes(int fd)
{
    return turnOn(fd, SOL_SOCKET, SO_TIMESTAMPNS);
}

std::optional<Arrival> receive(int fd, std::span<std::uint8_t> buffer)
{
    Arrival arrival;
    iovec vector{buffer.data(), buffer.size()};
    // The headers are read in place, and a plain char array would not guarantee their alignment.
    alignas(cmsghdr) char control[RECEIVE_CONTROL_SIZE];
    msghdr message{};
    message.msg_name = &arrival.sender;
    message.msg_namelen = sizeof arrival.sender;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(fd, &message, 0);
    // Zero is a success: a UDP datagram may be empty.
    if (size < 0)
        return std::nullopt;
    arrival.size = static_cast<std::size_t>(size);
    // recvmsg has set msg_controllen to the length it filled in, so the walk ends after the
    // messages that really came, in whatever order.
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            arrival.destination = info.ipi_addr;
            arrival.interfaceIndex = static_cast<unsigned>(info.ipi_ifindex);
        } else if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
            // For example, 2 s and 500 ns become 2000000500 ns.
            arrival.kernelTime = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
        }
    }
    return arrival;
}

bool send(int fd, const sockaddr_in &to, std::span<const std::uint8_t> bytes, const Departure &departure)
{
    sockaddr_in destination = to;
    iovec vector{const_cast<std::uint8_t *>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))]{};
    msghdr message{};
    message.msg_name = &destination;
    message.msg_namelen = sizeof destination;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // Without a choice the datagram goes without IP_PKTINFO at all, exactly
    // as a plain sendto() would.
    if (departure.source.s_addr != INADDR_ANY || departure.interfaceIndex != 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // CMSG_FIRSTHDR looks at msg_controllen and gives null when it is too small, so buffer and
        // length are set first.
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        // CMSG_LEN counts header and data without the trailing padding that CMSG_SPACE adds for
        // the buffer.
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst = departure.source;
        info.ipi_ifindex = static_cast<int>(departure.interfaceIndex);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    return ::sendmsg(fd, &message, 0) >= 0;
}

} // namespace packetinfo
