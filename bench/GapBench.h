#pragma once
// The UI thread's responsiveness while rows arrive: a 1 ms timer on the UI
// thread notes the longest interval between its firings while datagrams go
// through the real path (socket, listener thread, queue, delivery, log, the
// main window). The sender keeps the datagrams not yet logged under half the
// queue's bound, so that nothing is dropped for want of room.

#include <cstddef>

namespace bench {

struct GapFigures {
    double maxGapMs = 0;
    std::size_t logged = 0;
    std::size_t lost = 0;     // dropped by the socket or the queue
    std::size_t maxHeld = 0;  // the most datagrams held in the queue, as the timer saw it
    double rowsPerSecond = 0; // from the first send to the last row logged
};

GapFigures measureLogGaps(std::size_t datagrams);

} // namespace bench
