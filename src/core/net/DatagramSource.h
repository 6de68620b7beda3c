#pragma once
// What the listener thread reads from. The real one is a bound socket; tests
// put in sources that fail on purpose to show that the listener goes on.

#include "core/net/DatagramSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace core {

// What the bound socket asks for as its receive buffer: enough for a burst of
// datagrams while the UI thread is busy. The Linux kernel caps it at
// net.core.rmem_max; Windows' own default of 64 KiB loses answers in a burst.
inline constexpr int RECEIVE_BUFFER_REQUEST = 8 * 1024 * 1024;

// One datagram's place in a read: the buffer it goes into (the listener's,
// used again for every read) and what the read learns of it.
struct ReceiveSlot {
    std::span<std::uint8_t> buffer;
    // The datagram's full length; more than the buffer holds when it was cut.
    std::size_t length = 0;
    // The system cut it to the buffer without telling its full length
    // (Windows); length is then one more than the buffer holds.
    bool lengthUnknown = false;
    Endpoint sender;
    // The index of the network interface it arrived on; 0 when not known.
    unsigned arrivalInterface = 0;
};

class DatagramSource
{
public:
    enum class Wait { Ready, TimedOut, Woken, Failed };

    // The most datagrams one read takes.
    static constexpr std::size_t MAX_BATCH = 64;

    virtual ~DatagramSource() = default;

    // Waits until a datagram can be read, the limit has passed, or wake() was
    // called.
    virtual Wait wait(std::chrono::milliseconds limit) = 0;
    // Ends a wait in progress, or the next one, at once. Safe from any thread.
    virtual void wake() = 0;
    // Reads the datagrams waiting, without waiting, into the slots in order
    // (at most MAX_BATCH). Returns how many: 0 when none is waiting, -1 on an
    // error.
    virtual long read(std::span<ReceiveSlot> slots) = 0;
    virtual std::uint16_t port() const = 0;
    // How many datagrams the system dropped at this source because its queue
    // was full, counted since it was opened; nothing where that is not known.
    virtual std::optional<std::uint64_t> systemDrops() const { return std::nullopt; }
};

// A socket bound to 0.0.0.0:port with a wake-up beside it (an eventfd on
// Linux, an event on Windows). Raises the binding texts when the port is
// taken.
std::unique_ptr<DatagramSource> openBoundSource(std::uint16_t port);
// The same, asking for a receive buffer of receiveBuffer bytes instead.
std::unique_ptr<DatagramSource> openBoundSourceWithBuffer(std::uint16_t port, int receiveBuffer);

} // namespace core
