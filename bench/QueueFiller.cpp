#include "QueueFiller.h"

#include "NumberedAnswers.h"
#include "SocketMemory.h"

#include "core/message/UnitMessage.h"

#include <netinet/in.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

// Loopback delivers within sendto as a rule; this long is left for a datagram
// the kernel delivered later, before the drop count is taken as final.
constexpr std::chrono::milliseconds SETTLE{2};

} // namespace

QueueFiller::QueueFiller(std::size_t limit)
    : m_answers(numberedAnswers(limit))
{
}

FilledQueue QueueFiller::fill(int fd)
{
    const SocketMemory before = socketMemory(fd);
    if (before.queuedBytes != 0)
        throw std::runtime_error("the queue to fill is not empty");
    const core::Endpoint listener{htonl(INADDR_LOOPBACK), core::LISTEN_PORT};
    std::size_t sent = 0;
    for (const core::Bytes &answer : m_answers) {
        m_socket.sendTo(listener, answer);
        ++sent;
        if (socketMemory(fd).drops != before.drops)
            break;
    }
    std::this_thread::sleep_for(SETTLE);
    const SocketMemory after = socketMemory(fd);
    return {sent - std::size_t(after.drops - before.drops), after.queuedBytes, after.receiveBuffer};
}

} // namespace bench
