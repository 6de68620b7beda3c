#include "core/net/DatagramQueue.h"

#include <algorithm>
#include <cstring>

namespace core {

DatagramQueue::DatagramQueue(std::size_t byteLimit)
    : m_byteCapacity(std::min(byteLimit, DEFAULT_BYTE_LIMIT))
    , m_byteRing(byteRingFor(m_byteCapacity))
    // Not zeroed: pages the queue never reaches are never made resident.
    , m_records(std::make_unique_for_overwrite<Record[]>(RECORD_SLOTS))
    , m_bytes(std::make_unique_for_overwrite<std::uint8_t[]>(m_byteRing))
    , m_byteLimit(m_byteCapacity)
{
}

DatagramQueue::~DatagramQueue() = default;

std::size_t DatagramQueue::storageBytes(std::size_t byteLimit)
{
    return RECORD_SLOTS * sizeof(Record) + byteRingFor(std::min(byteLimit, DEFAULT_BYTE_LIMIT));
}

void DatagramQueue::setRecordLimit(std::size_t records)
{
    const std::lock_guard lock(m_lock);
    m_recordLimit = std::min(records, DEFAULT_RECORD_LIMIT);
}

void DatagramQueue::setByteLimit(std::size_t bytes)
{
    const std::lock_guard lock(m_lock);
    m_byteLimit = std::min(bytes, m_byteCapacity);
}

std::optional<std::size_t> DatagramQueue::placeBytes(std::size_t size, std::size_t head) const
{
    const std::size_t tail = m_byteTail;
    // Bytes run from head to tail; tail == head means the ring is empty, so a
    // place never ends exactly on head.
    if (tail >= head) {
        if (m_byteRing - tail >= size)
            return tail;
        if (head > size)
            return 0; // the rest of the ring's end is left unused until head passes it
        return std::nullopt;
    }
    if (head - tail > size)
        return tail;
    return std::nullopt;
}

std::size_t DatagramQueue::append(std::span<const ReadDatagram> datagrams, std::uint16_t localPort,
                                  std::chrono::system_clock::time_point arrivalTime)
{
    std::size_t queued = 0;
    std::size_t queuedBytes = 0;
    const std::lock_guard lock(m_lock);
    // What the UI thread has freed is looked at once per batch: it writes
    // those numbers with every record it takes, and reading them for every
    // datagram pulled their cache line back and forth between the two
    // threads. Space only grows behind the listener's back, so a batch sees
    // at most less of it than there is, never more.
    const std::uint64_t head = m_head.load(std::memory_order_acquire);
    const std::size_t byteHead = m_byteHead.load(std::memory_order_acquire);
    const std::size_t heldBefore = m_heldRecords.load(std::memory_order_relaxed);
    const std::size_t heldBytesBefore = m_heldBytes.load(std::memory_order_relaxed);
    for (const ReadDatagram &datagram : datagrams) {
        const std::size_t size = datagram.bytes.size();
        const auto place = heldBefore + queued < m_recordLimit && heldBytesBefore + queuedBytes + size <= m_byteLimit
                                   && m_tail - head < RECORD_SLOTS
                               ? placeBytes(size, byteHead)
                               : std::nullopt;
        if (!place) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // An empty view may hold no pointer at all, and memcpy from null is
        // undefined even for no bytes.
        if (size != 0)
            std::memcpy(m_bytes.get() + *place, datagram.bytes.data(), size);
        m_records[m_tail % RECORD_SLOTS] = {std::uint32_t(*place),
                                            std::uint32_t(size),
                                            datagram.sender.number(),
                                            datagram.senderPort,
                                            localPort,
                                            datagram.arrivalInterface,
                                            arrivalTime.time_since_epoch().count()};
        m_byteTail = *place + size;
        ++m_tail;
        ++queued;
        queuedBytes += size;
    }
    // Counted once for the batch, before the batch is published: the UI
    // thread never takes a record that is not counted yet.
    m_heldRecords.fetch_add(queued, std::memory_order_relaxed);
    m_heldBytes.fetch_add(queuedBytes, std::memory_order_relaxed);
    if (queued > 0)
        m_publishedTail.store(m_tail);
    return queued;
}

void DatagramQueue::releaseHandedOver()
{
    if (!m_handedOne)
        return;
    const Record &released = m_records[(m_next - 1) % RECORD_SLOTS];
    m_byteHead.store(released.offset + released.length, std::memory_order_release);
    m_head.store(m_next, std::memory_order_release);
    m_handedOne = false;
}

std::optional<ReceivedDatagram> DatagramQueue::takeNext()
{
    releaseHandedOver();
    if (m_next == m_visibleTail) {
        // Without the lock: a UI thread that waited for the listener's batch
        // to be appended was put to sleep and woken late, once per batch.
        m_visibleTail = m_publishedTail.load(std::memory_order_acquire);
        if (m_next == m_visibleTail) {
            // Said before the last look, so that a batch published meanwhile
            // is either seen here or asks for a delivery of its own.
            m_deliveryAsked.store(false);
            m_visibleTail = m_publishedTail.load();
            if (m_next == m_visibleTail)
                return std::nullopt;
        }
    }
    const Record &record = m_records[m_next % RECORD_SLOTS];
    ++m_next;
    m_handedOne = true;
    m_heldRecords.fetch_sub(1, std::memory_order_relaxed);
    m_heldBytes.fetch_sub(record.length, std::memory_order_relaxed);
    return ReceivedDatagram{
        std::span<const std::uint8_t>(m_bytes.get() + record.offset, record.length),
        Ipv4Address::fromNumber(record.sender),
        record.senderPort,
        record.localPort,
        std::chrono::system_clock::time_point(std::chrono::system_clock::duration(record.arrivalTicks)),
        record.arrivalInterface};
}

void DatagramQueue::clear()
{
    const std::lock_guard lock(m_lock);
    m_tail = 0;
    m_publishedTail = 0;
    m_byteTail = 0;
    m_head = 0;
    m_byteHead = 0;
    m_heldRecords = 0;
    m_heldBytes = 0;
    m_visibleTail = 0;
    m_next = 0;
    m_handedOne = false;
    m_deliveryAsked = false;
}

bool DatagramQueue::askDelivery()
{
    return !m_deliveryAsked.exchange(true);
}

} // namespace core
