#pragma once

#include "FileDescriptor.h"

namespace unitsim {

// Turns SIGTERM and SIGINT into a readable descriptor, so that the socket loop
// waits for datagrams and for the end in one poll(). Made before anything
// else, so that a signal sent right after "ready" is never lost. The signals
// stay blocked for good: unblocking them on the way out would let a second
// SIGTERM end the process with a signal instead of exit code 0.
class SignalWatch final
{
public:
    SignalWatch();
    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

    int fd() const { return m_signals.get(); }
    // The name of the signal that arrived (SIGTERM, SIGINT).
    const char *take();

private:
    FileDescriptor m_signals;
};

} // namespace unitsim
