/*
 * Lays out rows of cells in aligned columns. Rows are only stored as they come, and widths are
 * worked out when the text is asked for, because a later row can still widen a column.
 */
#include "ctl/TextTable.h"

#include <algorithm>

namespace ctl {
namespace {

constexpr std::size_t COLUMN_GAP = 2;

// Characters, not bytes: a continuation byte of UTF-8 starts none.
std::size_t shownWidth(const std::string &cell)
{
    // The two bytes C3 BC of one accented letter count as 1: BC masked with C0 gives 80.
    return std::size_t(std::count_if(cell.begin(), cell.end(),
                                     [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

} // namespace

void TextTable::addRow(std::vector<std::string> cells)
{
    m_rows.push_back(std::move(cells));
}

std::string TextTable::text() const
{
    std::vector<std::size_t> widths;
    for (const auto &row : m_rows) {
        // Rows may differ in length; a column first met here starts at width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], shownWidth(row[column]));
    }
    std::string text;
    for (const auto &row : m_rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            // In a column 7 wide, a cell of 2 characters gets 7 - 2 + 2 = 7 blanks.
            if (column + 1 < row.size())
                line.append(widths[column] - shownWidth(row[column]) + COLUMN_GAP, ' ');
        }
        // A blank last cell leaves no trailing blanks behind.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

} // namespace ctl
