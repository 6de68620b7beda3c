/*
 * Keeps the texts of a grid packed in large blocks, with one 64-bit reference per row. A row's
 * record holds a length and the bytes for each column in turn, and reading a cell walks it from
 * the start. Writing appends a new record and redirects the row, leaving the old bytes in place
 * until no row refers to a record and the blocks are released. Views returned by cell point into
 * the blocks and end with them.
 */
#include "GridRows.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
using Length = std::uint16_t;
// Lengths are stored in 16 bits, so store cuts a longer text to its first 65535 bytes.
constexpr std::size_t MAX_TEXT = std::numeric_limits<Length>::max();
} // namespace

GridRows::GridRows(int columns)
    : m_columns(columns)
{
}

void GridRows::setRowCount(int rows)
{
    const auto count = std::size_t(std::max(rows, 0));
    const bool shrinking = count < m_rowRecords.size();
    m_rowRecords.resize(count, NO_RECORD);
    // Only dropping rows can remove the last reference here; growing adds rows without a record.
    if (shrinking)
        releaseBlocksIfUnused();
}

std::string_view GridRows::cell(int column, int row) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return {};
    const std::uint64_t where = m_rowRecords[std::size_t(row)];
    if (where == NO_RECORD)
        return {};
    const char *at = recordAt(where);
    // The loop needs no end test, because column was checked above and each record holds m_columns
    // texts. For "ab", "" and "c", the lengths lie at offsets 0, 4 and 6, and the third text at 8.
    // The lengths may be unaligned, hence memcpy.
    for (int c = 0;; ++c) {
        Length length;
        std::memcpy(&length, at, sizeof length);
        at += sizeof length;
        if (c == column)
            return {at, length};
        at += length;
    }
}

// Rewrites the whole row, even for one cell, because a record's texts lie back to back and cannot
// grow in place.
void GridRows::setCell(int column, int row, std::string_view text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return;
    std::vector<std::string_view> texts(static_cast<std::size_t>(m_columns));
    for (int c = 0; c < m_columns; ++c)
        texts[std::size_t(c)] = c == column ? text : cell(c, row);
    setRow(row, texts);
}

void GridRows::setRow(int row, std::span<const std::string_view> texts)
{
    if (row < 0 || row >= rowCount())
        return;
    const bool allEmpty = std::all_of(texts.begin(), texts.end(), [](std::string_view t) { return t.empty(); });
    // The texts may point into the old record, so the new one is stored first.
    m_rowRecords[std::size_t(row)] = allEmpty ? NO_RECORD : store(texts);
}

void GridRows::emptyAll()
{
    std::fill(m_rowRecords.begin(), m_rowRecords.end(), NO_RECORD);
    releaseBlocksIfUnused();
}

std::size_t GridRows::bytesReserved() const
{
    return m_rowRecords.capacity() * sizeof(std::uint64_t) + m_blocks.size() * BLOCK_SIZE;
}

std::uint64_t GridRows::store(std::span<const std::string_view> texts)
{
    // This sum must apply the same cut and the same missing-text rule as the writing loop below,
    // or the copy would overrun the space checked for it.
    std::size_t size = 0;
    for (int c = 0; c < m_columns; ++c) {
        const auto length = std::min(c < int(texts.size()) ? texts[std::size_t(c)].size() : 0, MAX_TEXT);
        size += sizeof(Length) + length;
    }
    // A record never spans two blocks. One larger than BLOCK_SIZE gets a block of its own size,
    // and the next record then starts another.
    if (m_usedInLastBlock + size > BLOCK_SIZE) {
        m_blocks.push_back(std::make_unique<char[]>(std::max(BLOCK_SIZE, size)));
        m_usedInLastBlock = 0;
    }
    // Block index in the upper half, offset in the lower: offset 40 in the third block is 2 << 32
    // | 40, which recordAt splits again.
    const std::uint64_t where = (std::uint64_t(m_blocks.size() - 1) << 32) | m_usedInLastBlock;
    char *at = m_blocks.back().get() + m_usedInLastBlock;
    for (int c = 0; c < m_columns; ++c) {
        const std::string_view text = c < int(texts.size()) ? texts[std::size_t(c)] : std::string_view();
        const Length length = Length(std::min(text.size(), MAX_TEXT));
        std::memcpy(at, &length, sizeof length);
        at += sizeof length;
        // An empty view may hold no pointer at all, and memcpy from null is
        // undefined even for no bytes.
        if (length != 0)
            std::memcpy(at, text.data(), length);
        at += length;
    }
    m_usedInLastBlock += size;
    return where;
}

const char *GridRows::recordAt(std::uint64_t where) const
{
    return m_blocks[std::size_t(where >> 32)].get() + (where & 0xFFFFFFFFu);
}

void GridRows::releaseBlocksIfUnused()
{
    // Texts replaced in place leave dead records behind; once no row refers
    // to any record, all of it goes back. Grids here are emptied whole.
    if (m_blocks.empty())
        return;
    if (std::all_of(m_rowRecords.begin(), m_rowRecords.end(), [](std::uint64_t w) { return w == NO_RECORD; })) {
        m_blocks.clear();
        // Marks the absent last block as full, so the next record with a column allocates one.
        m_usedInLastBlock = BLOCK_SIZE;
        if (m_rowRecords.capacity() > 1024)
            m_rowRecords.shrink_to_fit();
    }
}
