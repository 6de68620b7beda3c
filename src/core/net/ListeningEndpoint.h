#pragma once
// The listening endpoint: one binding to 0.0.0.0 at the default port, one
// listener thread that only reads the socket and fills a queue, and the UI
// thread taking records out of that queue one at a time.

#include "core/net/DatagramSource.h"
#include "core/net/ReceivedDatagram.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace core {

inline constexpr std::chrono::milliseconds LISTEN_WAIT{1000};
inline constexpr std::size_t DEFAULT_BUFFER_SIZE = 8192;
// The UI thread is asked to deliver once the socket has been quiet this long,
// not while a burst is still arriving: on a machine with few cores it would
// take CPU time from the listener just when the socket's buffer fills, and the
// kernel would drop datagrams. A person cannot see the delay.
inline constexpr std::chrono::milliseconds QUIET_BEFORE_DELIVERY{1};
// A flood that never pauses is still handed over after this long.
inline constexpr std::chrono::milliseconds LONGEST_DELIVERY_DELAY{50};
// A flood must not exhaust memory while the UI thread is busy. A datagram that
// finds the endpoint holding this many records, or this many bytes of datagram
// data, is dropped and counted; records count until the UI thread has been
// handed them, whether still in the shared queue or already taken out of it.
// Unit answers are at most 17 bytes, so for them only the record bound counts:
// the byte bound meets a flood of long datagrams, 65536 records of 256 bytes
// or 2048 of the longest. Together at most about 16 MiB of data and 6 MiB of
// record overhead (about 96 bytes a record).
inline constexpr std::size_t DEFAULT_QUEUE_LIMIT = 65536;
inline constexpr std::size_t DEFAULT_QUEUE_BYTE_LIMIT = 16 * 1024 * 1024;

class ListeningEndpoint final
{
public:
    using SourceFactory = std::function<std::unique_ptr<DatagramSource>(std::uint16_t port)>;

    explicit ListeningEndpoint(std::uint16_t defaultPort, SourceFactory openSource = openBoundSource);
    ~ListeningEndpoint();
    ListeningEndpoint(const ListeningEndpoint &) = delete;
    ListeningEndpoint &operator=(const ListeningEndpoint &) = delete;

    // true: bind and start listening (raises on failure and stays inactive);
    // false: the stop procedure. Either is a no-op when already in that state.
    void setActive(bool active);
    bool isActive() const { return m_source != nullptr; }
    std::uint16_t port() const { return m_port; }

    // Called on the listener thread when records wait and no delivery has been
    // asked for since the last takeNext() found the queue empty, once the
    // socket has been quiet for QUIET_BEFORE_DELIVERY or records have waited
    // LONGEST_DELIVERY_DELAY. The owner posts a delivery to the UI thread; it
    // must not block.
    void setDeliveryRequest(std::function<void()> request);

    // UI thread: the oldest waiting record, if any. Everything waiting is
    // taken out of the shared queue at once, so that the lock is taken once
    // per delivery rather than once per record.
    std::optional<ReceivedDatagram> takeNext();

    void setQueueLimit(std::size_t limit);
    void setQueueByteLimit(std::size_t bytes);
    std::size_t droppedCount() const { return m_dropped.load(); }
    // Records waiting for the UI thread, in the queue or taken out of it.
    std::size_t heldCount() const { return m_heldRecords.load(); }
    std::size_t readErrorCount() const { return m_readErrors.load(); }

private:
    void listen();
    // Queues what the limits allow; true if anything was queued.
    bool append(std::vector<ReceivedDatagram> &records);
    void requestDelivery();

    const std::uint16_t m_defaultPort;
    const SourceFactory m_openSource;
    std::uint16_t m_port = 0;
    std::unique_ptr<DatagramSource> m_source;
    std::thread m_listener;
    std::atomic<bool> m_stopRequested{false};

    std::function<void()> m_deliveryRequest;
    std::mutex m_queueLock;
    std::deque<ReceivedDatagram> m_queue;
    std::deque<ReceivedDatagram> m_taken; // UI thread only: out of m_queue, not yet delivered
    std::size_t m_queueLimit = DEFAULT_QUEUE_LIMIT;
    std::size_t m_queueByteLimit = DEFAULT_QUEUE_BYTE_LIMIT;
    // Records and data bytes held in m_queue and m_taken together. Only the
    // listener adds (under the lock) and only the UI thread takes away.
    std::atomic<std::size_t> m_heldRecords{0};
    std::atomic<std::size_t> m_heldBytes{0};
    std::atomic<bool> m_deliveryAsked{false};
    std::atomic<std::size_t> m_dropped{0};
    std::atomic<std::size_t> m_readErrors{0};
};

} // namespace core
