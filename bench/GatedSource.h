#pragma once
// The listener's real socket, read only while a gate is open: the benchmark
// fills the socket's queue first, then lets the listener drain it.

#include "ReceiveGate.h"

#include "core/net/ListeningEndpoint.h"

namespace bench {

// Opens the real bound source, as the program does, behind `gate`.
core::ListeningEndpoint::SourceFactory gatedSourceFactory(ReceiveGate &gate);

} // namespace bench
