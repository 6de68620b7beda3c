/*
 * Receives datagrams on a socket the caller has already bound, once with one system call per
 * datagram and once with up to BATCH per call. Both loops block while nothing is queued, overwrite
 * their buffers freely and end early on an error or an empty read.
 */
#include "BareReceivers.h"

#include "core/net/DatagramSource.h"
#include "core/net/ListeningEndpoint.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <vector>

namespace bench {
namespace {

constexpr std::size_t BATCH = core::DatagramSource::MAX_BATCH;
constexpr std::size_t BUFFER_SIZE = core::DEFAULT_BUFFER_SIZE;
constexpr std::size_t CONTROL_SIZE = CMSG_SPACE(sizeof(in_pktinfo));

} // namespace

std::size_t receiveOneByOne(int fd, std::size_t count)
{
    std::vector<std::uint8_t> buffer(BUFFER_SIZE);
    std::size_t done = 0;
    while (done < count) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size
            = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &length);
        // Our datagrams are never empty: 0 is the shutdown that ends a round.
        if (size <= 0)
            break;
        ++done;
    }
    return done;
}

std::size_t receiveInBatches(int fd, std::size_t count)
{
    std::vector<std::uint8_t> buffers(BATCH * BUFFER_SIZE);
    std::array<mmsghdr, BATCH> headers{};
    std::array<iovec, BATCH> vectors{};
    std::array<sockaddr_in, BATCH> senders{};
    // CMSG_SPACE pads CONTROL_SIZE, so aligning the outer array aligns each row for the cmsghdr
    // the kernel writes into it.
    alignas(cmsghdr) std::array<std::array<std::uint8_t, CONTROL_SIZE>, BATCH> control{};
    std::size_t done = 0;
    while (done < count) {
        for (std::size_t i = 0; i < BATCH; ++i) {
            vectors[i] = {buffers.data() + i * BUFFER_SIZE, BUFFER_SIZE};
            // Refilled before each call because recvmmsg overwrites the name length, control
            // length and flags; stale lengths would limit what the next datagram could deliver.
            headers[i].msg_hdr = {&senders[i], sizeof senders[i], &vectors[i], 1, control[i].data(), CONTROL_SIZE, 0};
        }
        // Blocks for the first datagram only, then takes what is there.
        const int read = ::recvmmsg(fd, headers.data(), unsigned(BATCH), MSG_WAITFORONE | MSG_TRUNC, nullptr);
        if (read <= 0 || headers[0].msg_len == 0)
            break;
        done += std::size_t(read);
    }
    return done;
}

} // namespace bench
