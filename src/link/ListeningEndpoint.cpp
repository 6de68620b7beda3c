#include "ListeningEndpoint.h"

#include <vector>

namespace unitlink {
namespace {

// After a failed wait, a short rest keeps a persistent fault from spinning the
// CPU while the listener keeps trying.
constexpr std::chrono::milliseconds FAILURE_REST{10};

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
    const std::lock_guard lock(m_queueLock);
    m_queue.clear();
    m_deliveryAsked = false;
}

void ListeningEndpoint::setDeliveryRequest(std::function<void()> request)
{
    m_deliveryRequest = std::move(request);
}

std::optional<ReceivedDatagram> ListeningEndpoint::takeNext()
{
    const std::lock_guard lock(m_queueLock);
    if (m_queue.empty()) {
        m_deliveryAsked = false;
        return std::nullopt;
    }
    ReceivedDatagram record = std::move(m_queue.front());
    m_queue.pop_front();
    return record;
}

void ListeningEndpoint::setQueueLimit(std::size_t limit)
{
    const std::lock_guard lock(m_queueLock);
    m_queueLimit = limit;
}

void ListeningEndpoint::listen()
{
    std::vector<std::uint8_t> buffer(DEFAULT_BUFFER_SIZE);
    while (!m_stopRequested) {
        const auto waited = m_source->wait(LISTEN_WAIT);
        if (waited == DatagramSource::Wait::Failed) {
            ++m_readErrors;
            std::this_thread::sleep_for(FAILURE_REST);
            continue;
        }
        if (waited != DatagramSource::Wait::Ready || m_stopRequested)
            continue;
        Endpoint sender;
        const long length = m_source->read(buffer, sender);
        if (length < 0) {
            ++m_readErrors;
            continue;
        }
        // Longer datagrams are delivered cut to the buffer.
        const auto kept = std::min<std::size_t>(std::size_t(length), buffer.size());
        append({Bytes(buffer.begin(), buffer.begin() + long(kept)), dottedAddress(sender.address), sender.port,
                m_port});
    }
}

void ListeningEndpoint::append(ReceivedDatagram &&record)
{
    {
        const std::lock_guard lock(m_queueLock);
        if (m_queue.size() >= m_queueLimit) {
            ++m_dropped;
            return;
        }
        m_queue.push_back(std::move(record));
    }
    if (!m_deliveryAsked.exchange(true) && m_deliveryRequest)
        m_deliveryRequest();
}

} // namespace unitlink
