#pragma once
// The event log: one row per unit message received while no settings were
// open, the oldest first. Rows are kept as values, 32 bytes each, so that a
// log of a million rows stays small; their texts are made only when a row is
// shown, copied or saved.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace core {

struct LogEntry {
    std::int64_t timeMs = 0; // when it was logged, milliseconds since the epoch
    Ipv4Address sender;
    std::uint16_t senderPort = 0;
    // A discovery answer's unit name; empty for every other message.
    std::string_view message;
};

class EventLog final
{
public:
    // The longest message a row keeps: a unit name.
    static constexpr std::size_t MESSAGE_LIMIT = UNIT_NAME_LIMIT;

    // A longer message is cut to MESSAGE_LIMIT bytes.
    void append(std::int64_t timeMs, Ipv4Address sender, std::uint16_t senderPort, std::string_view message);
    void clear();

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The message view stays valid until the log is cleared.
    LogEntry at(std::size_t row) const;

    // Bytes held, for the benchmark.
    std::size_t bytesReserved() const;

private:
    struct Row {
        std::int64_t timeMs;
        std::uint32_t sender;
        std::uint16_t senderPort;
        std::uint8_t messageLength;
        char message[MESSAGE_LIMIT];
    };
    static_assert(sizeof(Row) == 32);
    // Rows live in blocks that never move, so growing the log copies nothing
    // and wastes at most one block. A block is one row short of 128 KiB: the
    // allocator puts its header in front of a block, and a block of exactly
    // 128 KiB would then take 33 pages for 32 pages of rows.
    static constexpr std::size_t BLOCK_PAGES_BYTES = 128 * 1024;
    static constexpr std::size_t ROWS_PER_BLOCK = BLOCK_PAGES_BYTES / sizeof(Row) - 1;

    const Row &rowAt(std::size_t row) const;

    std::vector<std::unique_ptr<Row[]>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace core
