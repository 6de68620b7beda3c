/*
 * Binds one IPv4 socket on construction and moves whole datagrams through it until destruction
 * closes it. A received datagram carries its sender's address and port in the form sendTo takes,
 * so a test can answer it directly. Failures to open, bind or send throw, while a receive that
 * yields nothing returns an empty optional.
 */
#pragma once
// A plain UDP socket for tests: a simulated unit or sender in the private
// network namespace. Tests wait on it with a time-out, never with sleeps.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct PeerDatagram {
    std::vector<std::uint8_t> bytes;
    std::string senderIp;
    std::uint16_t senderPort = 0;
    // Read from the clock after recvfrom returns, so it includes any time the datagram sat in the
    // socket's queue.
    std::chrono::steady_clock::time_point receivedAt;
};

class UdpPeer
{
public:
    // Binds to address:port (port 0: any free one).
    explicit UdpPeer(const std::string &address = "127.0.0.1", std::uint16_t port = 0)
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        if (m_fd < 0)
            throw std::runtime_error("socket");
        // Without SO_BROADCAST the kernel refuses to send to a broadcast address such as
        // 255.255.255.255.
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in local = endpoint(address, port);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            throw std::runtime_error("bind " + address + ":" + std::to_string(port));
    }
    ~UdpPeer() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    UdpPeer(const UdpPeer &) = delete;
    UdpPeer &operator=(const UdpPeer &) = delete;

    void sendTo(const std::string &address, std::uint16_t port, const std::vector<std::uint8_t> &bytes) const
    {
        const sockaddr_in to = endpoint(address, port);
        if (::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
            throw std::runtime_error("sendto");
    }

    std::optional<PeerDatagram> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const
    {
        pollfd fd{m_fd, POLLIN, 0};
        // Zero means the time ran out and -1 an error, such as an interrupting signal; both give
        // nullopt. A negative timeout waits without limit.
        if (::poll(&fd, 1, int(timeout.count())) <= 0)
            return std::nullopt;
        PeerDatagram datagram;
        // An IPv4 UDP payload is at most 65507 bytes, so nothing is cut off. An empty datagram
        // gives size 0 and is still returned.
        datagram.bytes.resize(65536);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(m_fd, datagram.bytes.data(), datagram.bytes.size(), 0,
                                        reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0)
            return std::nullopt;
        datagram.receivedAt = std::chrono::steady_clock::now();
        datagram.bytes.resize(std::size_t(size));
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        datagram.senderIp = text;
        datagram.senderPort = ntohs(from.sin_port);
        return datagram;
    }

    // For a notifier that serves the peer from an event loop.
    int descriptor() const { return m_fd; }

    // Asks the kernel, so it also gives the port chosen when the constructor got 0.
    std::uint16_t port() const
    {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length);
        return ntohs(local.sin_port);
    }

private:
    static sockaddr_in endpoint(const std::string &address, std::uint16_t port)
    {
        sockaddr_in result{};
        result.sin_family = AF_INET;
        // Network byte order: 33334 is 0x8236 and is stored as the bytes 82 36.
        result.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &result.sin_addr);
        return result;
    }

    int m_fd;
};
