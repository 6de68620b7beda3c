/*
 * Receives datagrams in batches from a bound socket and tells for each its sender, full length and
 * arrival interface. wait() polls the socket together with an eventfd that wake() writes to, and
 * read() then takes what is queued without blocking. The arrays handed to the kernel are members
 * shared by successive reads, so only one thread may read at a time. The drop count is asked of
 * the kernel separately.
 */
#include "core/net/DatagramSource.h"

#include "core/net/SocketErrors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace core {
namespace {

// Room for one control message per datagram: the interface it arrived on.
constexpr std::size_t CONTROL_SIZE = CMSG_SPACE(sizeof(in_pktinfo));

// Walks the control messages the kernel stored for one datagram; 0 when none of them is
// IP_PKTINFO.
unsigned arrivalInterface(msghdr &header)
{
    for (cmsghdr *control = CMSG_FIRSTHDR(&header); control; control = CMSG_NXTHDR(&header, control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(control), sizeof info);
            return unsigned(info.ipi_ifindex);
        }
    }
    return 0;
}

class BoundSource final : public DatagramSource
{
public:
    BoundSource(std::uint16_t port, int receiveBuffer)
    {
        m_socket.bindAny(port);
        m_port = m_socket.localPort();
        m_socket.requestReceiveBuffer(receiveBuffer);
        m_socket.reportArrivalInterface();
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // If this raises, m_socket is still closed as a finished member, while ~BoundSource does
        // not run and so never closes -1.
        if (m_wakeFd < 0)
            raiseSocketError(errno);
    }
    ~BoundSource() override { ::close(m_wakeFd); }

    Wait wait(std::chrono::milliseconds limit) override
    {
        pollfd fds[2] = {{m_socket.descriptor(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int result = ::poll(fds, 2, int(limit.count()));
        // A signal counts as a timeout, so the caller may get control back before the limit has
        // passed.
        if (result < 0)
            return errno == EINTR ? Wait::TimedOut : Wait::Failed;
        if (fds[1].revents & POLLIN)
            return Wait::Woken;
        if (fds[0].revents & POLLIN)
            return Wait::Ready;
        // A positive result without POLLIN on either descriptor means an error condition such as
        // POLLERR, hence Failed.
        return result == 0 ? Wait::TimedOut : Wait::Failed;
    }

    void wake() override
    {
        const std::uint64_t one = 1;
        // The result can be ignored: a non-blocking write is refused only when the counter is
        // nearly full, and then the descriptor is readable anyway.
        [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
    }

    long read(std::span<ReceiveSlot> slots) override
    {
        const std::size_t count = std::min(slots.size(), MAX_BATCH);
        // Filled anew for every read, because the kernel overwrites the name and control lengths
        // with what it stored. With 100 slots, only the first 64 are used.
        for (std::size_t i = 0; i < count; ++i) {
            m_vectors[i] = {slots[i].buffer.data(), slots[i].buffer.size()};
            m_headers[i].msg_hdr
                = {&m_senders[i], sizeof m_senders[i], &m_vectors[i], 1, m_control[i].data(), CONTROL_SIZE, 0};
        }
        // One system call for the whole batch. MSG_TRUNC: each length is the
        // datagram's full one even where the buffer cut it.
        const int read
            = ::recvmmsg(m_socket.descriptor(), m_headers.data(), unsigned(count), MSG_DONTWAIT | MSG_TRUNC, nullptr);
        if (read < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        for (int i = 0; i < read; ++i) {
            ReceiveSlot &slot = slots[std::size_t(i)];
            // A 3000-byte datagram read into a 2048-byte buffer gives 3000 here, which is how the
            // caller sees the cut.
            slot.length = m_headers[std::size_t(i)].msg_len;
            slot.sender = {m_senders[std::size_t(i)].sin_addr.s_addr, ntohs(m_senders[std::size_t(i)].sin_port)};
            slot.arrivalInterface = arrivalInterface(m_headers[std::size_t(i)].msg_hdr);
        }
        return read;
    }

    std::uint16_t port() const override { return m_port; }

    std::optional<std::uint64_t> systemDrops() const override
    {
        // Read on demand: SO_RXQ_OVFL would tell only with the next datagram
        // that arrives, which is no help once a flood has ended.
        std::uint32_t memory[SK_MEMINFO_VARS] = {};
        socklen_t size = sizeof memory;
        // The kernel sets size to what it filled in; the drop count is used only if that reaches
        // past the start of its entry. The counter has 32 bits, so it starts again at 0 after
        // 4294967295.
        if (::getsockopt(m_socket.descriptor(), SOL_SOCKET, SO_MEMINFO, memory, &size) != 0
            || size <= SK_MEMINFO_DROPS * sizeof memory[0])
            return std::nullopt;
        return memory[SK_MEMINFO_DROPS];
    }

private:
    DatagramSocket m_socket;
    std::uint16_t m_port = 0;
    int m_wakeFd = -1;
    // Made once and used for every read.
    std::array<mmsghdr, MAX_BATCH> m_headers{};
    std::array<iovec, MAX_BATCH> m_vectors{};
    std::array<sockaddr_in, MAX_BATCH> m_senders{};
    // Aligned for cmsghdr, since the CMSG macros read headers in place.
    alignas(cmsghdr) std::array<std::array<std::uint8_t, CONTROL_SIZE>, MAX_BATCH> m_control{};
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
