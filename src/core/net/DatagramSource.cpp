/*
 * Joins a bound UDP socket and an eventfd so that one poll() waits for datagrams and for a wake-up
 * from another thread. The reading thread alternates wait() and read(), while wake() touches only
 * the eventfd.
 */
#include "core/net/DatagramSource.h"

#include "core/net/SocketErrors.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace core {
namespace {

class BoundSource final : public DatagramSource
{
public:
    explicit BoundSource(std::uint16_t port)
    {
        m_socket.bindAny(port);
        // Read back from the socket, so that port 0 yields the port really bound.
        m_port = m_socket.localPort();
        m_socket.requestReceiveBuffer(RECEIVE_BUFFER_REQUEST);
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0)
            raiseSocketError(errno);
    }
    ~BoundSource() override { ::close(m_wakeFd); }

    Wait wait(std::chrono::milliseconds limit) override
    {
        pollfd fds[2] = {{m_socket.descriptor(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int result = ::poll(fds, 2, int(limit.count()));
        if (result < 0)
            return errno == EINTR ? Wait::TimedOut : Wait::Failed;
        // Looked at first, so a wake-up wins over waiting datagrams. Nothing here reads the
        // eventfd, so after one wake() later waits return Woken too.
        if (fds[1].revents & POLLIN)
            return Wait::Woken;
        if (fds[0].revents & POLLIN)
            return Wait::Ready;
        return result == 0 ? Wait::TimedOut : Wait::Failed;
    }

    void wake() override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
    }

    long read(std::span<std::uint8_t> buffer, Endpoint &sender) override
    {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // MSG_TRUNC: the full length comes back even when the buffer cuts it.
        const ssize_t size = ::recvfrom(m_socket.descriptor(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr *>(&from), &length);
        // An empty queue gets its own value, since 0 is the valid length of an empty datagram.
        if (size < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? NOTHING_WAITING : -1;
        sender.address = from.sin_addr.s_addr;
        sender.port = ntohs(from.sin_port);
        return long(size);
    }

    std::uint16_t port() const override { return m_port; }

private:
    DatagramSocket m_socket;
    std::uint16_t m_port = 0;
    int m_wakeFd = -1;
};

} // namespace

std::unique_ptr<DatagramSource> openBoundSource(std::uint16_t port)
{
    return std::make_unique<BoundSource>(port);
}

} // namespace core
