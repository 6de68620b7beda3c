#pragma once
// Aligned columns for people: each column as wide as its widest cell, two
// spaces between columns, the last column not padded.

#include <string>
#include <vector>

namespace ctl {

class TextTable final
{
public:
    // Cells are UTF-8.
    void addRow(std::vector<std::string> cells);
    // Every row, each ending in "\n".
    std::string text() const;
    bool empty() const { return m_rows.empty(); }

private:
    std::vector<std::vector<std::string>> m_rows;
};

} // namespace ctl
