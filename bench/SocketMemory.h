#pragma once
// What the kernel holds for a socket, read on demand with SO_MEMINFO. Queued
// bytes count each datagram at its truesize (buffer and bookkeeping), which is
// what the receive buffer is measured against, not the datagram's length.

#include <cstddef>
#include <cstdint>

namespace bench {

struct SocketMemory {
    std::size_t queuedBytes = 0;   // receive queue, at truesize
    std::size_t receiveBuffer = 0; // the limit the queue is held to
    std::uint64_t drops = 0;       // datagrams dropped since the socket opened
};

SocketMemory socketMemory(int fd);

} // namespace bench
