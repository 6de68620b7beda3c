#pragma once
// Receivers draining a socket queue that was filled while they did not read:
// the listener as the program runs it (source, listener thread, queue), and
// the two bare loops beside it. A round fills the queue, opens the gate and
// times until every datagram has been handed on: for the listener, queued
// where the UI thread's takeNext() sees it; for a bare loop, received. The
// receiving thread stamps the end itself (FinishLine.h).

#include "QueueFiller.h"

#include <cstddef>

namespace bench {

struct BenchWindows;
class FinishLine;
class ReceiveGate;

struct DrainRound {
    FilledQueue queue;
    double seconds = 0;    // from the gate's opening to the last datagram handed on
    bool complete = false; // every datagram was handed on (and, for the listener, logged)
    bool inOrder = true;   // checked in the event log; the bare loops are not checked

    double rowsPerSecond() const { return complete && seconds > 0 ? double(queue.datagrams) / seconds : 0; }
};

// The windows' session must read through a source behind `gate` and `finish`
// (gatedSourceFactory) and be listening.
DrainRound drainListener(BenchWindows &windows, ReceiveGate &gate, FinishLine &finish, QueueFiller &filler);

enum class BareLoop { OneByOne, InBatches };
// The listening endpoint must have let the port go.
DrainRound drainBare(BareLoop loop, ReceiveGate &gate, FinishLine &finish, QueueFiller &filler);

} // namespace bench
