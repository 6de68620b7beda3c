#pragma once
// A UDP socket that names the interface a datagram leaves by and learns the
// one an answer came in on (IP_PKTINFO both ways), as a program on two LANs
// must. Plain POSIX, so that the test depends on nothing it checks.

#include "PacketInfo.h"
#include "TestBytes.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

struct Arrival {
    std::string from;
    std::uint16_t fromPort = 0;
    std::string to;        // the destination address in the datagram's header
    std::string interface; // where it came in
    ByteVector bytes;
};

class LanSocket final
{
public:
    // Bound to 0.0.0.0:port; port 0 takes any free one.
    explicit LanSocket(std::uint16_t port = 0)
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
        const int on = 1;
        if (::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !packetinfo::requestPacketInfo(m_fd))
            throw std::runtime_error("setsockopt: " + std::string(std::strerror(errno)));
        const sockaddr_in local = endpoint("0.0.0.0", port);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
            throw std::runtime_error("bind 0.0.0.0:" + std::to_string(port) + ": " + std::strerror(errno));
    }
    ~LanSocket() { ::close(m_fd); }
    LanSocket(const LanSocket &) = delete;
    LanSocket &operator=(const LanSocket &) = delete;

    // An empty interface sends without IP_PKTINFO: the routing table decides.
    void send(const std::string &interface, const std::string &address, std::uint16_t port,
              const ByteVector &bytes) const
    {
        packetinfo::Departure departure;
        if (!interface.empty())
            departure.interfaceIndex = indexOf(interface);
        if (!packetinfo::send(m_fd, endpoint(address, port), bytes, departure))
            throw std::runtime_error("sendmsg to " + address + " via '" + interface + "': " + std::strerror(errno));
    }

    std::optional<Arrival> receive(std::chrono::milliseconds timeout) const
    {
        pollfd watched{m_fd, POLLIN, 0};
        if (::poll(&watched, 1, int(timeout.count())) <= 0)
            return std::nullopt;
        Arrival arrival;
        arrival.bytes.resize(MAX_DATAGRAM_SIZE);
        const auto received = packetinfo::receive(m_fd, arrival.bytes);
        if (!received)
            return std::nullopt;
        arrival.bytes.resize(received->size);
        arrival.from = text(received->sender.sin_addr);
        arrival.fromPort = ntohs(received->sender.sin_port);
        arrival.to = text(received->destination);
        char name[IF_NAMESIZE]{};
        arrival.interface = ::if_indextoname(received->interfaceIndex, name) ? name : "?";
        return arrival;
    }

    static unsigned indexOf(const std::string &interface)
    {
        const unsigned index = ::if_nametoindex(interface.c_str());
        if (index == 0)
            throw std::runtime_error("no interface '" + interface + "'");
        return index;
    }

private:
    static constexpr std::size_t MAX_DATAGRAM_SIZE = 65536;

    static sockaddr_in endpoint(const std::string &address, std::uint16_t port)
    {
        sockaddr_in result{};
        result.sin_family = AF_INET;
        result.sin_port = htons(port);
        if (::inet_pton(AF_INET, address.c_str(), &result.sin_addr) != 1)
            throw std::runtime_error("not an address: " + address);
        return result;
    }

    static std::string text(in_addr address)
    {
        char buffer[INET_ADDRSTRLEN]{};
        ::inet_ntop(AF_INET, &address, buffer, sizeof buffer);
        return buffer;
    }

    int m_fd;
};
