#include "core/net/DatagramSource.h"

#include "core/net/SocketErrors.h"

// Winsock's headers first: the others lean on them.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mswsock.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace core {
namespace {

// Room for one control message: the datagram's destination and the
// interface it arrived on.
constexpr std::size_t CONTROL_SIZE = WSA_CMSG_SPACE(sizeof(IN_PKTINFO));

// WSARecvMsg is an extension of the Windows Sockets provider, reached only
// through a pointer that the provider hands out.
LPFN_WSARECVMSG receiveMessageFunction(SOCKET socket)
{
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD size = 0;
    if (::WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function, sizeof function, &size,
                   nullptr, nullptr)
        != 0)
        raiseSocketError(::WSAGetLastError());
    return function;
}

unsigned arrivalInterface(const WSAMSG &message)
{
    const auto *control = reinterpret_cast<const std::uint8_t *>(message.Control.buf);
    std::size_t at = 0;
    while (at + sizeof(WSACMSGHDR) <= message.Control.len) {
        WSACMSGHDR header;
        std::memcpy(&header, control + at, sizeof header);
        if (header.cmsg_len < sizeof header || at + header.cmsg_len > message.Control.len)
            break;
        if (header.cmsg_level == IPPROTO_IP && header.cmsg_type == IP_PKTINFO
            && header.cmsg_len >= WSA_CMSG_LEN(sizeof(IN_PKTINFO))) {
            IN_PKTINFO info;
            std::memcpy(&info, control + at + WSA_CMSG_LEN(0), sizeof info);
            return unsigned(info.ipi_ifindex);
        }
        at += WSA_CMSGHDR_ALIGN(header.cmsg_len);
    }
    return 0;
}

class Event final
{
public:
    Event()
        : m_event(::WSACreateEvent())
    {
        if (m_event == WSA_INVALID_EVENT)
            raiseSocketError(::WSAGetLastError());
    }
    ~Event() { ::WSACloseEvent(m_event); }
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;

    WSAEVENT get() const { return m_event; }

private:
    WSAEVENT m_event;
};

class BoundSource final : public DatagramSource
{
public:
    BoundSource(std::uint16_t port, int receiveBuffer)
    {
        m_socket.bindAny(port);
        m_port = m_socket.localPort();
        m_socket.requestReceiveBuffer(receiveBuffer);
        m_socket.reportArrivalInterface();
        m_receiveMessage = receiveMessageFunction(socket());
        // Also makes the socket non-blocking: a read of an empty queue fails
        // with WSAEWOULDBLOCK.
        if (::WSAEventSelect(socket(), m_ready.get(), FD_READ) != 0)
            raiseSocketError(::WSAGetLastError());
    }
    ~BoundSource() override { ::WSAEventSelect(socket(), nullptr, 0); }

    Wait wait(std::chrono::milliseconds limit) override
    {
        // The wake-up first: a stop wins over datagrams that are ready.
        const std::array<WSAEVENT, 2> events{m_wake.get(), m_ready.get()};
        const DWORD result
            = ::WSAWaitForMultipleEvents(DWORD(events.size()), events.data(), FALSE, DWORD(limit.count()), FALSE);
        if (result == WSA_WAIT_EVENT_0)
            return Wait::Woken;
        if (result == WSA_WAIT_TIMEOUT)
            return Wait::TimedOut;
        if (result != WSA_WAIT_EVENT_0 + 1)
            return Wait::Failed;
        // Reset before the reads: Windows signals FD_READ again for what
        // arrives after the read that emptied the queue.
        WSANETWORKEVENTS happened{};
        if (::WSAEnumNetworkEvents(socket(), m_ready.get(), &happened) != 0)
            return Wait::Failed;
        return Wait::Ready;
    }

    void wake() override { ::WSASetEvent(m_wake.get()); }

    long read(std::span<ReceiveSlot> slots) override
    {
        const std::size_t count = std::min(slots.size(), MAX_BATCH);
        std::size_t taken = 0;
        for (; taken < count; ++taken) {
            ReceiveSlot &slot = slots[taken];
            sockaddr_in sender{};
            WSABUF buffer{ULONG(slot.buffer.size()), reinterpret_cast<char *>(slot.buffer.data())};
            WSAMSG message{};
            message.name = reinterpret_cast<sockaddr *>(&sender);
            message.namelen = sizeof sender;
            message.lpBuffers = &buffer;
            message.dwBufferCount = 1;
            message.Control = {ULONG(m_control.size()), reinterpret_cast<char *>(m_control.data())};
            DWORD received = 0;
            bool cut = false;
            if (m_receiveMessage(socket(), &message, &received, nullptr, nullptr) != 0) {
                const int error = ::WSAGetLastError();
                if (error == WSAEWOULDBLOCK)
                    break;
                // A datagram longer than the buffer fills it and fails so,
                // MSG_TRUNC in its flags and its length untold.
                if (error != WSAEMSGSIZE) {
                    if (taken == 0)
                        return -1;
                    break; // the next read meets the error again, or it has passed
                }
                cut = true;
            }
            slot.lengthUnknown = cut;
            slot.length = cut ? slot.buffer.size() + 1 : std::size_t(received);
            slot.sender = {sender.sin_addr.s_addr, ::ntohs(sender.sin_port)};
            slot.arrivalInterface = arrivalInterface(message);
        }
        return long(taken);
    }

    std::uint16_t port() const override { return m_port; }

private:
    SOCKET socket() const { return SOCKET(m_socket.descriptor()); }

    DatagramSocket m_socket;
    std::uint16_t m_port = 0;
    LPFN_WSARECVMSG m_receiveMessage = nullptr;
    Event m_ready;
    Event m_wake;
    alignas(WSACMSGHDR) std::array<std::uint8_t, CONTROL_SIZE> m_control{};
};

} // namespace

std::unique_ptr<DatagramSource> openBoundSource(std::uint16_t port)
{
    return std::make_unique<BoundSource>(port, RECEIVE_BUFFER_REQUEST);
}

std::unique_ptr<DatagramSource> openBoundSourceWithBuffer(std::uint16_t port, int receiveBuffer)
{
    return std::make_unique<BoundSource>(port, receiveBuffer);
}

} // namespace core
