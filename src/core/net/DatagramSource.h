#pragma once
// What the listener thread reads from. The real one is a bound socket; tests
// put in sources that fail on purpose to show that the listener goes on.

#include "core/net/DatagramSocket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace core {

// What the bound socket asks for as its receive buffer: enough for a burst of
// datagrams while the UI thread is busy. The kernel caps it at
// net.core.rmem_max.
inline constexpr int RECEIVE_BUFFER_REQUEST = 8 * 1024 * 1024;

class DatagramSource
{
public:
    enum class Wait { Ready, TimedOut, Woken, Failed };

    virtual ~DatagramSource() = default;

    // Waits until a datagram can be read, the limit has passed, or wake() was
    // called.
    virtual Wait wait(std::chrono::milliseconds limit) = 0;
    // Ends a wait in progress, or the next one, at once. Safe from any thread.
    virtual void wake() = 0;
    // Reads one datagram into the buffer without waiting. Returns the
    // datagram's full length (which may exceed the buffer; the rest is cut
    // off), NOTHING_WAITING when no datagram is there, or -1 on an error.
    virtual long read(std::span<std::uint8_t> buffer, Endpoint &sender) = 0;
    static constexpr long NOTHING_WAITING = -2;
    virtual std::uint16_t port() const = 0;
};

// A socket bound to 0.0.0.0:port with a wake-up descriptor beside it.
// Raises the binding texts when the port is taken.
std::unique_ptr<DatagramSource> openBoundSource(std::uint16_t port);

} // namespace core
