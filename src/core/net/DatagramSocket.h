#pragma once
// A plain IPv4 UDP socket on the system's API (DatagramSocketPosix.cpp,
// DatagramSocketWindows.cpp). Failures raise LinkError with the texts the
// user sees; their numbers are the system's own (errno, WSAGetLastError()).

#include <cstdint>
#include <span>
#include <string>

namespace core {

// The system's handle of a socket, named without the system's headers: a
// descriptor on POSIX, a SOCKET (a pointer-sized unsigned number) on Windows.
#if defined(_WIN32)
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

// An IPv4 address in network byte order with a port in host order.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

class DatagramSocket final
{
public:
    DatagramSocket(); // opens the socket; raises "Socket kann nicht zugewiesen werden."
    ~DatagramSocket();
    DatagramSocket(const DatagramSocket &) = delete;
    DatagramSocket &operator=(const DatagramSocket &) = delete;

    // Binds to the wildcard address. Deliberately no SO_REUSEADDR: a second
    // program must not share the port, and the bind is what makes it fail.
    // On Windows the port is taken exclusively (SO_EXCLUSIVEADDRUSE), so
    // that no program can bind it beside us with SO_REUSEADDR either.
    void bindAny(std::uint16_t port);
    std::uint16_t localPort() const;
    void enableBroadcast();
    // Asks the kernel for a larger receive buffer; it may grant less.
    void requestReceiveBuffer(int bytes);

    // Through the interface with index viaInterface when it is not 0, to a
    // destination on that interface's link, whatever the routing table says.
    // On Windows the socket is bound to that interface's IPv4 address for
    // it (port 0), which is what makes a broadcast leave there; a socket
    // bound for another interface is replaced by one for this.
    void sendTo(const Endpoint &destination, std::span<const std::uint8_t> bytes, unsigned viaInterface = 0);
    // Tells the interface each received datagram arrived on (IP_PKTINFO).
    void reportArrivalInterface();

    NativeSocket descriptor() const { return m_handle; }

private:
    NativeSocket m_handle;
};

// A text of exactly four parts separated by ".", each a whole number 0 to
// 255, is taken as it stands; anything else is looked up by the resolver, and
// its first IPv4 address is used.
std::uint32_t resolveAddress(const std::string &text);

} // namespace core
