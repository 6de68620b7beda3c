#pragma once
// The listener's real socket, read only while a gate is open: the benchmark
// fills the socket's queue first, then lets the listener drain it. The
// listener passes the finish line at every read and every wait: the first
// after the last datagram was read comes once that datagram was queued.

#include "FinishLine.h"
#include "ReceiveGate.h"

#include "core/net/ListeningEndpoint.h"

namespace bench {

// Opens the real bound source, as the program does, behind `gate`.
core::ListeningEndpoint::SourceFactory gatedSourceFactory(ReceiveGate &gate, FinishLine &finish);

} // namespace bench
