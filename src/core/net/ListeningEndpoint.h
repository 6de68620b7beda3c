#pragma once
// The listening endpoint: one binding to 0.0.0.0 at the default port, one
// listener thread that only reads the socket and fills a queue, and the UI
// thread taking records out of that queue one at a time.

#include "core/net/DatagramQueue.h"
#include "core/net/DatagramSource.h"
#include "core/net/ReceivedDatagram.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace core {

inline constexpr std::chrono::milliseconds LISTEN_WAIT{1000};
// The longest datagram delivered whole; longer ones are delivered cut to it.
inline constexpr std::size_t DEFAULT_BUFFER_SIZE = DatagramQueue::LONGEST_DATAGRAM;
// The UI thread is asked to deliver once the socket has been quiet this long,
// not while a burst is still arriving: on a machine with few cores it would
// take CPU time from the listener just when the socket's buffer fills, and the
// kernel would drop datagrams. A person cannot see the delay.
inline constexpr std::chrono::milliseconds QUIET_BEFORE_DELIVERY{1};
// A flood that never pauses is still handed over after this long.
inline constexpr std::chrono::milliseconds LONGEST_DELIVERY_DELAY{50};

class ListeningEndpoint final
{
public:
    using SourceFactory = std::function<std::unique_ptr<DatagramSource>(std::uint16_t port)>;

    // The queue is made for queueByteLimit bytes of datagram data.
    explicit ListeningEndpoint(std::uint16_t defaultPort, SourceFactory openSource = openBoundSource,
                               std::size_t queueByteLimit = DatagramQueue::DEFAULT_BYTE_LIMIT);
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

    // UI thread: the oldest waiting record, if any. Its bytes stay valid until
    // the next call.
    std::optional<ReceivedDatagram> takeNext() { return m_queue.takeNext(); }

    void setQueueLimit(std::size_t records) { m_queue.setRecordLimit(records); }
    void setQueueByteLimit(std::size_t bytes) { m_queue.setByteLimit(bytes); }
    // Datagrams dropped because the queue was full.
    std::size_t droppedCount() const { return m_queue.droppedCount(); }
    // Datagrams the system dropped because the socket's own queue was full,
    // since the socket was opened; nothing while inactive or where the
    // system does not say. Safe from the UI thread.
    std::optional<std::uint64_t> socketDropCount() const;
    // Records waiting for the UI thread, in the queue or taken out of it.
    std::size_t heldCount() const { return m_queue.heldCount(); }
    std::size_t readErrorCount() const { return m_readErrors.load(); }

private:
    void listen();

    const std::uint16_t m_defaultPort;
    const SourceFactory m_openSource;
    std::uint16_t m_port = 0;
    std::unique_ptr<DatagramSource> m_source;
    std::thread m_listener;
    std::atomic<bool> m_stopRequested{false};

    std::function<void()> m_deliveryRequest;
    DatagramQueue m_queue;
    std::atomic<std::size_t> m_readErrors{0};
};

} // namespace core
