#include "core/net/ListeningEndpoint.h"

#include <algorithm>

namespace core {
namespace {

// After a failed wait, a short rest keeps a persistent fault from spinning the
// CPU while the listener keeps trying.
constexpr std::chrono::milliseconds FAILURE_REST{10};
// After a wait reports a datagram, the listener reads on until the socket is
// empty, at most this many before it hands them over: a burst then costs one
// system call per datagram instead of two (another wait would only report
// "ready" again) and one lock per batch.
constexpr std::size_t READ_BATCH = 64;

} // namespace

ListeningEndpoint::ListeningEndpoint(std::uint16_t defaultPort, SourceFactory openSource)
    : m_defaultPort(defaultPort)
    , m_openSource(std::move(openSource))
{
}

ListeningEndpoint::~ListeningEndpoint()
{
    setActive(false);
}

void ListeningEndpoint::setActive(bool active)
{
    if (active == isActive())
        return;
    if (active) {
        auto source = m_openSource(m_defaultPort);
        m_port = source->port();
        m_stopRequested = false;
        m_source = std::move(source);
        m_listener = std::thread([this] { listen(); });
        return;
    }
    // The socket is closed only after the thread has ended: closing a
    // descriptor that another thread is polling could let a new descriptor
    // with the same number be read by mistake.
    m_stopRequested = true;
    m_source->wake();
    m_listener.join();
    m_source.reset();
    m_taken.clear();
    const std::lock_guard lock(m_queueLock);
    m_queue.clear();
    m_heldRecords = 0;
    m_heldBytes = 0;
    m_deliveryAsked = false;
}

void ListeningEndpoint::setDeliveryRequest(std::function<void()> request)
{
    m_deliveryRequest = std::move(request);
}

std::optional<ReceivedDatagram> ListeningEndpoint::takeNext()
{
    if (m_taken.empty()) {
        const std::lock_guard lock(m_queueLock);
        if (m_queue.empty()) {
            m_deliveryAsked = false;
            return std::nullopt;
        }
        m_taken.swap(m_queue);
    }
    ReceivedDatagram record = std::move(m_taken.front());
    m_taken.pop_front();
    --m_heldRecords;
    m_heldBytes -= record.bytes.size();
    return record;
}

void ListeningEndpoint::setQueueLimit(std::size_t limit)
{
    const std::lock_guard lock(m_queueLock);
    m_queueLimit = limit;
}

void ListeningEndpoint::setQueueByteLimit(std::size_t bytes)
{
    const std::lock_guard lock(m_queueLock);
    m_queueByteLimit = bytes;
}

void ListeningEndpoint::listen()
{
    std::vector<std::uint8_t> buffer(DEFAULT_BUFFER_SIZE);
    std::vector<ReceivedDatagram> batch;
    batch.reserve(READ_BATCH);
    // Whether records are queued that no delivery has been asked for yet,
    // and since when.
    bool undelivered = false;
    std::chrono::steady_clock::time_point undeliveredSince{};
    const auto handOver = [&] {
        if (undelivered)
            requestDelivery();
        undelivered = false;
    };
    while (!m_stopRequested) {
        const auto waited = m_source->wait(undelivered ? QUIET_BEFORE_DELIVERY : LISTEN_WAIT);
        if (waited != DatagramSource::Wait::Ready) {
            handOver();
            if (waited == DatagramSource::Wait::Failed) {
                ++m_readErrors;
                std::this_thread::sleep_for(FAILURE_REST);
            }
            continue;
        }
        const auto arrivalTime = std::chrono::system_clock::now();
        while (batch.size() < READ_BATCH && !m_stopRequested) {
            Endpoint sender;
            const long length = m_source->read(buffer, sender);
            if (length == DatagramSource::NOTHING_WAITING)
                break;
            if (length < 0) {
                ++m_readErrors;
                break;
            }
            // Longer datagrams are delivered cut to the buffer.
            const auto kept = std::min<std::size_t>(std::size_t(length), buffer.size());
            batch.push_back({Bytes(buffer.begin(), buffer.begin() + long(kept)),
                             Ipv4Address::fromNetworkOrder(sender.address), sender.port, m_port, arrivalTime});
        }
        const auto now = std::chrono::steady_clock::now();
        if (append(batch) && !undelivered) {
            undelivered = true;
            undeliveredSince = now;
        }
        if (undelivered && now - undeliveredSince >= LONGEST_DELIVERY_DELAY)
            handOver();
    }
}

bool ListeningEndpoint::append(std::vector<ReceivedDatagram> &records)
{
    if (records.empty())
        return false;
    bool queued = false;
    {
        const std::lock_guard lock(m_queueLock);
        for (ReceivedDatagram &record : records) {
            const std::size_t size = record.bytes.size();
            if (m_heldRecords >= m_queueLimit || m_heldBytes + size > m_queueByteLimit) {
                ++m_dropped;
                continue;
            }
            ++m_heldRecords;
            m_heldBytes += size;
            m_queue.push_back(std::move(record));
            queued = true;
        }
    }
    records.clear();
    return queued;
}

void ListeningEndpoint::requestDelivery()
{
    if (!m_deliveryAsked.exchange(true) && m_deliveryRequest)
        m_deliveryRequest();
}

} // namespace core
