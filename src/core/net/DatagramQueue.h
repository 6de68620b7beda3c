#pragma once
// The queue between the listener thread and the UI thread. Its storage is made
// once: a ring of records and a ring of bytes, so that a datagram costs the
// listener a copy of its bytes and no allocation. The listener appends a batch
// at once and then publishes it; the UI thread takes records one at a time and
// looks for new ones only when it has run out. Neither waits for the other.
//
// A datagram that finds the queue holding DEFAULT_RECORD_LIMIT records, or
// that would make it hold more than its byte bound (DEFAULT_BYTE_LIMIT unless
// made with less) of datagram data, is dropped and counted. Records count until the UI thread has been handed
// them.

#include "core/net/ReceivedDatagram.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>

namespace core {

// A datagram as a read left it in the listener's buffer.
struct ReadDatagram {
    std::span<const std::uint8_t> bytes; // already cut to the buffer
    Ipv4Address sender;
    std::uint16_t senderPort = 0;
    unsigned arrivalInterface = 0;
};

class DatagramQueue final
{
public:
    // Unit answers are at most 17 bytes, so for them only the record bound
    // counts: the byte bound meets a flood of long datagrams, 65536 records of
    // 256 bytes or 2048 of the longest.
    static constexpr std::size_t DEFAULT_RECORD_LIMIT = 65536;
    static constexpr std::size_t DEFAULT_BYTE_LIMIT = 16 * 1024 * 1024;
    static constexpr std::size_t LONGEST_DATAGRAM = 8192;

    // The byte ring is made for byteLimit bytes: under a flood every page of
    // it is used in turn, so a queue that never needs to hold much is made
    // small.
    explicit DatagramQueue(std::size_t byteLimit = DEFAULT_BYTE_LIMIT);
    ~DatagramQueue();
    DatagramQueue(const DatagramQueue &) = delete;
    DatagramQueue &operator=(const DatagramQueue &) = delete;

    // Lower bounds, for tests; above the defaults (the byte bound the queue
    // was made with) they change nothing.
    void setRecordLimit(std::size_t records);
    void setByteLimit(std::size_t bytes);

    // Listener thread: queues what the bounds allow, in order, and counts the
    // rest as dropped. Returns how many were queued.
    std::size_t append(std::span<const ReadDatagram> datagrams, std::uint16_t localPort,
                       std::chrono::system_clock::time_point arrivalTime);

    // UI thread: the oldest record not yet handed over. Its bytes stay valid
    // until the next call (or clear()); the record before it is released now.
    std::optional<ReceivedDatagram> takeNext();
    // Listener thread: true when no delivery has been asked for since
    // takeNext() last found the queue empty; the caller then asks for one.
    bool askDelivery();

    // Drops every record. Only while the listener thread does not run.
    void clear();

    // What the storage of a queue made for byteLimit takes once it has all
    // been used.
    static std::size_t storageBytes(std::size_t byteLimit = DEFAULT_BYTE_LIMIT);

    std::size_t heldCount() const { return m_heldRecords.load(); }
    std::size_t heldBytes() const { return m_heldBytes.load(); }
    std::size_t droppedCount() const { return m_dropped.load(); }

private:
    // Plain numbers only: a member with a constructor (an address, a time
    // point) would have the storage written through when it is made, and every
    // page of it would be resident from the start.
    struct Record {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t sender; // Ipv4Address::number()
        std::uint16_t senderPort;
        std::uint16_t localPort;
        unsigned arrivalInterface;
        std::chrono::system_clock::rep arrivalTicks;
    };
    static_assert(std::is_trivially_default_constructible_v<Record>);
    // One record more than the bound, and enough bytes more that the bytes
    // wasted where the ring wraps never refuse what the bound allows: the
    // record handed over last stays in place until the next is taken.
    static constexpr std::size_t RECORD_SLOTS = DEFAULT_RECORD_LIMIT + 1;
    static constexpr std::size_t byteRingFor(std::size_t byteLimit) { return byteLimit + 3 * LONGEST_DATAGRAM + 1; }

    // Where `size` bytes can go in one piece with the UI thread's bytes
    // beginning at `head`, or nothing. Under the lock.
    std::optional<std::size_t> placeBytes(std::size_t size, std::size_t head) const;
    void releaseHandedOver();

    const std::size_t m_byteCapacity; // the byte bound the queue was made for
    const std::size_t m_byteRing;
    const std::unique_ptr<Record[]> m_records;
    const std::unique_ptr<std::uint8_t[]> m_bytes;

    // Each thread's numbers on cache lines of their own, so that one thread's
    // writes do not take the line away from the other.
    static constexpr std::size_t CACHE_LINE = 64;

    alignas(CACHE_LINE) std::mutex m_lock;
    // Written by the listener under the lock.
    std::uint64_t m_tail = 0;
    std::size_t m_byteTail = 0;
    std::size_t m_recordLimit = DEFAULT_RECORD_LIMIT;
    std::size_t m_byteLimit;
    std::atomic<std::size_t> m_dropped{0};
    // The tail once a batch is complete, for the UI thread.
    std::atomic<std::uint64_t> m_publishedTail{0};
    // Written by the UI thread, read by the listener to know what is free.
    alignas(CACHE_LINE) std::atomic<std::uint64_t> m_head{0};
    std::atomic<std::size_t> m_byteHead{0};
    // The bounds' counts: the listener adds (under the lock), the UI thread
    // takes away as it hands records over.
    std::atomic<std::size_t> m_heldRecords{0};
    std::atomic<std::size_t> m_heldBytes{0};

    // UI thread only.
    std::uint64_t m_visibleTail = 0; // the published tail as last seen
    std::uint64_t m_next = 0;        // the next record to hand over
    bool m_handedOne = false;        // a record was handed over and not yet released
    alignas(CACHE_LINE) std::atomic<bool> m_deliveryAsked{false};
};

} // namespace core
