#include "core/net/DatagramSocket.h"

#include "core/message/Ipv4.h"
#include "core/net/SocketErrors.h"

#include <QNetworkInterface>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <optional>

namespace core {
namespace {

SOCKET native(NativeSocket handle)
{
    return SOCKET(handle);
}

// Once for the process, and never undone: sockets are made until it ends.
void startWinsock()
{
    static const int started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0)
        raiseSocketError(started);
}

// Not inherited by the programs this one starts, as SOCK_CLOEXEC on POSIX.
SOCKET openSocket()
{
    startWinsock();
    return ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

sockaddr_in socketAddress(const Endpoint &endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = endpoint.address;
    address.sin_port = ::htons(endpoint.port);
    return address;
}

void setOption(SOCKET socket, int level, int option, int value)
{
    if (::setsockopt(socket, level, option, reinterpret_cast<const char *>(&value), sizeof value) != 0)
        raiseSocketError(::WSAGetLastError());
}

// The interface's first IPv4 address, in network order.
std::optional<std::uint32_t> interfaceAddress(unsigned index)
{
    for (const QNetworkAddressEntry &entry : QNetworkInterface::interfaceFromIndex(int(index)).addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return Ipv4Address::fromNumber(entry.ip().toIPv4Address()).networkOrder();
    return std::nullopt;
}

// Where the socket is bound; nothing while it is not (a socket that sent
// unbound has the wildcard address and a port).
std::optional<sockaddr_in> boundAddress(SOCKET socket)
{
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || (address.sin_addr.s_addr == INADDR_ANY && address.sin_port == 0))
        return std::nullopt;
    return address;
}

// A new socket in the place of the one held, with SO_BROADCAST as that had
// it.
void replaceSocket(NativeSocket &handle)
{
    BOOL broadcast = FALSE;
    int size = sizeof broadcast;
    ::getsockopt(native(handle), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char *>(&broadcast), &size);
    const SOCKET replacement = openSocket();
    if (replacement == INVALID_SOCKET)
        raiseCannotAllocate();
    ::closesocket(native(handle));
    handle = NativeSocket(replacement);
    if (broadcast)
        setOption(replacement, SOL_SOCKET, SO_BROADCAST, TRUE);
}

// Windows sends a limited broadcast out of one adapter only, the one with
// the lowest metric (often a virtual one), unless the socket is bound to an
// adapter's address: then it leaves there, and so does a datagram to a unit
// on that adapter's link. A socket bound for another adapter, or one that
// sent unbound, is replaced by a new one bound for this adapter.
void bindForLeaving(NativeSocket &handle, unsigned viaInterface)
{
    const std::optional<std::uint32_t> address = interfaceAddress(viaInterface);
    if (!address)
        raiseSocketError(WSAEADDRNOTAVAIL);
    if (const std::optional<sockaddr_in> bound = boundAddress(native(handle))) {
        if (bound->sin_addr.s_addr == *address)
            return;
        replaceSocket(handle);
    }
    const sockaddr_in local = socketAddress({*address, 0});
    if (::bind(native(handle), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        raiseSocketError(::WSAGetLastError());
}

// A send by no named interface is the routing table's to place, as on
// Linux: a socket bound for an adapter gives way to an unbound one.
void unbindForRouting(NativeSocket &handle)
{
    const std::optional<sockaddr_in> bound = boundAddress(native(handle));
    if (bound && bound->sin_addr.s_addr != INADDR_ANY)
        replaceSocket(handle);
}

} // namespace

DatagramSocket::DatagramSocket()
    : m_handle(NativeSocket(openSocket()))
{
    if (native(m_handle) == INVALID_SOCKET)
        raiseCannotAllocate();
}

DatagramSocket::~DatagramSocket()
{
    ::closesocket(native(m_handle));
}

void DatagramSocket::bindAny(std::uint16_t port)
{
    setOption(native(m_handle), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, TRUE);
    const sockaddr_in address = socketAddress({INADDR_ANY, port});
    if (::bind(native(m_handle), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        raiseBindError(::WSAGetLastError());
}

std::uint16_t DatagramSocket::localPort() const
{
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(native(m_handle), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        raiseSocketError(::WSAGetLastError());
    return ::ntohs(address.sin_port);
}

void DatagramSocket::enableBroadcast()
{
    setOption(native(m_handle), SOL_SOCKET, SO_BROADCAST, TRUE);
}

void DatagramSocket::requestReceiveBuffer(int bytes)
{
    // Best effort: a smaller buffer only means more loss under a flood.
    ::setsockopt(native(m_handle), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>(&bytes), sizeof bytes);
}

void DatagramSocket::reportArrivalInterface()
{
    setOption(native(m_handle), IPPROTO_IP, IP_PKTINFO, TRUE);
}

void DatagramSocket::sendTo(const Endpoint &destination, std::span<const std::uint8_t> bytes, unsigned viaInterface)
{
    if (viaInterface != 0)
        bindForLeaving(m_handle, viaInterface);
    else
        unbindForRouting(m_handle);
    const sockaddr_in address = socketAddress(destination);
    const int sent = ::sendto(native(m_handle), reinterpret_cast<const char *>(bytes.data()), int(bytes.size()), 0,
                              reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (sent == SOCKET_ERROR) {
        const int error = ::WSAGetLastError();
        if (error == WSAEMSGSIZE)
            raisePackageTooBig();
        raiseSocketError(error);
    }
    if (std::size_t(sent) != bytes.size())
        raiseNotAllSent();
}

std::uint32_t resolveAddress(const std::string &text)
{
    if (const auto octets = parseDotted(text))
        return Ipv4Address(*octets).networkOrder();
    startWinsock();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (const int result = ::getaddrinfo(text.c_str(), nullptr, &hints, &found); result != 0)
        raiseResolverError(result);
    const std::uint32_t address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

} // namespace core
