#include "core/log/EventLog.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace core {

EventLog::EventLog(std::size_t blockLimit)
    : m_blockLimit(std::max<std::size_t>(blockLimit, 1))
{
}

EventLog::Row *EventLog::blockForNextRow()
{
    if (m_size < m_blocks.size() * ROWS_PER_BLOCK)
        return m_blocks.back().get();
    if (m_blocks.size() < m_blockLimit) {
        m_blocks.push_back(std::make_unique_for_overwrite<Row[]>(ROWS_PER_BLOCK));
        return m_blocks.back().get();
    }
    // Full: the oldest block becomes the newest, its rows overwritten, so a
    // flood past the bound allocates nothing.
    std::rotate(m_blocks.begin(), m_blocks.begin() + 1, m_blocks.end());
    m_size -= ROWS_PER_BLOCK;
    m_discarded += ROWS_PER_BLOCK;
    return m_blocks.back().get();
}

void EventLog::append(std::int64_t timeMs, Ipv4Address sender, std::uint16_t senderPort, std::string_view message)
{
    Row &row = blockForNextRow()[m_size % ROWS_PER_BLOCK];
    row.timeMs = timeMs;
    row.sender = sender.number();
    row.senderPort = senderPort;
    row.messageLength = std::uint8_t(std::min(message.size(), MESSAGE_LIMIT));
    // An empty view may hold no pointer at all, and memcpy from null is
    // undefined even for no bytes.
    if (row.messageLength != 0)
        std::memcpy(row.message, message.data(), row.messageLength);
    ++m_size;
}

void EventLog::clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_size = 0;
    m_discarded = 0;
}

LogEntry EventLog::at(std::size_t row) const
{
    const Row &stored = rowAt(row);
    return {stored.timeMs, Ipv4Address::fromNumber(stored.sender), stored.senderPort,
            std::string_view(stored.message, stored.messageLength)};
}

const EventLog::Row &EventLog::rowAt(std::size_t row) const
{
    if (row >= m_size)
        throw std::out_of_range("event log row " + std::to_string(row) + " of " + std::to_string(m_size));
    return m_blocks.at(row / ROWS_PER_BLOCK)[row % ROWS_PER_BLOCK];
}

std::size_t EventLog::bytesReserved() const
{
    return m_blocks.size() * ROWS_PER_BLOCK * sizeof(Row) + m_blocks.capacity() * sizeof(m_blocks[0]);
}

} // namespace core
