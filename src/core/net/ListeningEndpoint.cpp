#include "core/net/ListeningEndpoint.h"

#include <algorithm>
#include <array>
#include <vector>

namespace core {
namespace {

// After a failed wait, a short rest keeps a persistent fault from spinning the
// CPU while the listener keeps trying.
constexpr std::chrono::milliseconds FAILURE_REST{10};

} // namespace

ListeningEndpoint::ListeningEndpoint(std::uint16_t defaultPort, SourceFactory openSource, std::size_t queueByteLimit)
    : m_defaultPort(defaultPort)
    , m_openSource(std::move(openSource))
    , m_queue(queueByteLimit)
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
    m_queue.clear();
}

std::optional<std::uint64_t> ListeningEndpoint::socketDropCount() const
{
    if (!m_source)
        return std::nullopt;
    return m_source->systemDrops();
}

void ListeningEndpoint::setDeliveryRequest(std::function<void()> request)
{
    m_deliveryRequest = std::move(request);
}

void ListeningEndpoint::listen()
{
    // Made once for the thread's life: a datagram costs no allocation here.
    std::vector<std::uint8_t> buffers(DatagramSource::MAX_BATCH * DEFAULT_BUFFER_SIZE);
    std::array<ReceiveSlot, DatagramSource::MAX_BATCH> slots;
    std::array<ReadDatagram, DatagramSource::MAX_BATCH> batch;
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].buffer = std::span(buffers).subspan(i * DEFAULT_BUFFER_SIZE, DEFAULT_BUFFER_SIZE);

    // Whether records are queued that no delivery has been asked for yet,
    // and since when.
    bool undelivered = false;
    std::chrono::steady_clock::time_point undeliveredSince{};
    const auto handOver = [&] {
        if (undelivered && m_queue.askDelivery() && m_deliveryRequest)
            m_deliveryRequest();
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
        // Read on while reads come back full: another wait would only report
        // "ready" again.
        long read = 0;
        do {
            read = m_source->read(slots);
            if (read < 0) {
                ++m_readErrors;
                break;
            }
            const auto arrivalTime = std::chrono::system_clock::now();
            for (std::size_t i = 0; i < std::size_t(read); ++i) {
                const ReceiveSlot &slot = slots[i];
                // Longer datagrams are delivered cut to the buffer.
                batch[i]
                    = {slot.buffer.first(std::min(slot.length, slot.buffer.size())),
                       Ipv4Address::fromNetworkOrder(slot.sender.address), slot.sender.port, slot.arrivalInterface};
            }
            const auto now = std::chrono::steady_clock::now();
            if (m_queue.append(std::span(batch).first(std::size_t(read)), m_port, arrivalTime) > 0 && !undelivered) {
                undelivered = true;
                undeliveredSince = now;
            }
            if (undelivered && now - undeliveredSince >= LONGEST_DELIVERY_DELAY)
                handOver();
        } while (std::size_t(read) == slots.size() && !m_stopRequested);
    }
}

} // namespace core
