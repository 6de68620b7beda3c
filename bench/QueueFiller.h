#pragma once
// Fills a receiving socket's queue over loopback while nothing reads it: the
// receivers are then measured draining a queue that is already there, not
// racing a sender.

#include "core/message/UnitMessage.h"
#include "core/net/DatagramSocket.h"

#include <cstddef>
#include <vector>

namespace bench {

struct FilledQueue {
    std::size_t datagrams = 0;     // waiting in the queue
    std::size_t bytes = 0;         // what they take, at truesize
    std::size_t receiveBuffer = 0; // the queue's limit
};

class QueueFiller final
{
public:
    // At most `limit` datagrams per fill.
    explicit QueueFiller(std::size_t limit);

    // Sends numbered discovery answers to the listening port until the socket
    // `fd` (bound there, not being read) drops one because its queue is
    // full, or `limit` wait in it. The queue starts empty.
    FilledQueue fill(int fd);

private:
    const std::vector<core::Bytes> m_answers;
    core::DatagramSocket m_socket;
};

} // namespace bench
