#pragma once
// The texts of a string grid, kept compactly: an event log may hold a million
// rows. Each row's texts are packed into one record in large shared blocks
// (a 16-bit length before each text); a row with only empty texts has none.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class GridRows final
{
public:
    explicit GridRows(int columns);

    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_rowRecords.size()); }
    // New rows are empty; rows cut off are gone with their texts.
    void setRowCount(int rows);

    std::string_view cell(int column, int row) const; // "" outside the grid
    void setCell(int column, int row, std::string_view text);
    // Sets every text of one row at once (missing columns become empty).
    void setRow(int row, std::span<const std::string_view> texts);
    // Every cell of every row becomes empty; the row count stays.
    void emptyAll();

    // Bytes held, for the benchmark.
    std::size_t bytesReserved() const;

private:
    static constexpr std::uint64_t NO_RECORD = ~std::uint64_t(0);
    static constexpr std::size_t BLOCK_SIZE = 256 * 1024;

    std::uint64_t store(std::span<const std::string_view> texts);
    const char *recordAt(std::uint64_t where) const;
    void releaseBlocksIfUnused();

    int m_columns;
    std::vector<std::uint64_t> m_rowRecords;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_usedInLastBlock = BLOCK_SIZE;
};
