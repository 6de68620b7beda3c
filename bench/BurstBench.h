#pragma once
// A burst of datagrams from one sender over loopback, received either by the
// program's own path (listening endpoint, queue, receive handler, event log)
// or by a bare poll-and-recvfrom loop on the same port, while it is sent. What
// each loses tells them apart; how fast each drains does not, since the drain
// ends when the sender ends (DrainBench.h measures that).

#include "ReceiveBufferSize.h"

#include <cstddef>

namespace bench {

struct BenchWindows;

struct BurstResult {
    std::size_t handled = 0; // logged, or received by the bare loop
    double drainMs = 0;      // from the first send to the last datagram handled
    int receiveBuffer = 0;   // bytes, as the kernel reports them
    bool inOrder = true;

    std::size_t lost(std::size_t sent) const { return sent - handled; }
};

BurstResult receiveBareBurst(std::size_t datagrams, BufferChoice choice);
BurstResult logBurst(BenchWindows &windows, std::size_t datagrams, BufferChoice choice);

} // namespace bench
