#pragma once
// The event log: one row per unit message received while no settings were
// open, the oldest first. Rows are kept as values, 32 bytes each, so that a
// log of a million rows stays small; their texts are made only when a row is
// shown, copied or saved. Anyone on the network can add rows, so the log
// keeps only the newest ones: past its bound, the oldest block of rows goes
// whole and is counted.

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
    struct Row {
        std::int64_t timeMs;
        std::uint32_t sender;
        std::uint16_t senderPort;
        std::uint8_t messageLength;
        char message[UNIT_NAME_LIMIT];
    };
    static_assert(sizeof(Row) == 32);

public:
    // The longest message a row keeps: a unit name.
    static constexpr std::size_t MESSAGE_LIMIT = UNIT_NAME_LIMIT;
    // Rows live in blocks that never move, so growing the log copies nothing
    // and wastes at most one block. A block is one row short of 128 KiB: the
    // allocator puts its header in front of a block, and a block of exactly
    // 128 KiB would then take 33 pages for 32 pages of rows.
    static constexpr std::size_t BLOCK_PAGES_BYTES = 128 * 1024;
    static constexpr std::size_t ROWS_PER_BLOCK = BLOCK_PAGES_BYTES / sizeof(Row) - 1;
    // A full log: 1024 blocks of 4095 rows, 4,193,280 rows. A row costs its
    // 32 bytes here and about 8 more in a table view's row header, so
    // 40 bytes; the whole comes to 1024 x 4095 x 40 B, just under 160 MiB,
    // well below the 256 MiB the log may take under a flood.
    static constexpr std::size_t BLOCK_LIMIT = 1024;

    // Keeps at most blockLimit blocks (at least one); tests lower it.
    explicit EventLog(std::size_t blockLimit = BLOCK_LIMIT);

    // A longer message is cut to MESSAGE_LIMIT bytes. Appending to a full
    // log first discards its oldest ROWS_PER_BLOCK rows: every row after
    // them moves that many places to the front.
    void append(std::int64_t timeMs, Ipv4Address sender, std::uint16_t senderPort, std::string_view message);
    // Empties the log and sets the discarded count back to zero.
    void clear();

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The most rows the log holds.
    std::size_t rowLimit() const { return m_blockLimit * ROWS_PER_BLOCK; }
    // Rows discarded to make room since the log was last cleared.
    std::uint64_t discardedCount() const { return m_discarded; }
    // The message view stays valid until the log is cleared or its row is
    // discarded.
    LogEntry at(std::size_t row) const;

    // Bytes held, for the benchmark.
    std::size_t bytesReserved() const;

private:
    const Row &rowAt(std::size_t row) const;
    // The block the next row goes into, the oldest one's storage once the
    // log is full.
    Row *blockForNextRow();

    std::size_t m_blockLimit;
    std::vector<std::unique_ptr<Row[]>> m_blocks;
    std::size_t m_size = 0;
    std::uint64_t m_discarded = 0;
};

} // namespace core
