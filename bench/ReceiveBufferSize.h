#pragma once
// The receive buffers that bursts are measured at. The kernel doubles what a
// program asks for (the extra covers its bookkeeping) and reports the doubled
// size back; the sizes here are always the reported ones.

#include <cstdint>

namespace bench {

enum class BufferChoice {
    KernelDefault, // what a socket gets without asking: net.core.rmem_default
    Large,         // what the listening endpoint asks for, as far as net.core.rmem_max lets it
};

const char *choiceName(BufferChoice choice);

// Sets the buffer of a socket as the choice says; returns the size in effect.
int applyReceiveBuffer(int fd, BufferChoice choice);

// The descriptor of this process's socket bound to the port, or -1. The
// listening endpoint keeps its socket to itself; the benchmark needs to set
// its buffer from outside, as an administrator's sysctl would.
int findSocketBoundTo(std::uint16_t port);

} // namespace bench
