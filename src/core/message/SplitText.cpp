/*
 * Cuts text into pieces in one pass from left to right, with a cap on their number if asked.
 */
#include "core/message/SplitText.h"

namespace {
// The result grows in steps of this many elements and is trimmed at the end.
constexpr std::size_t GROWTH = 5;
} // namespace

TextParts splitText(std::string_view separator, std::string_view text, int limit)
{
    TextParts result;
    text = text.substr(0, text.find('\0'));
    if (text.empty() || limit < 0)
        return result;
    // An empty separator would be found at scan itself, and the loop below would never move on.
    if (separator.empty())
        return {std::string(text)};

    std::size_t capacity = std::size_t(limit);
    result.resize(capacity);
    std::size_t count = 0;
    std::size_t scan = 0;
    while (scan < text.size()) {
        const std::size_t found = text.find(separator, scan);
        // With limit 2, "a.b.c" gives "a" and "b.c".
        const bool lastPiece = found == std::string_view::npos || (limit > 0 && count == std::size_t(limit) - 1);
        const std::size_t end = lastPiece ? text.size() : found;
        if (count >= capacity) {
            capacity += GROWTH;
            result.resize(capacity);
        }
        result[count++] = std::string(text.substr(scan, end - scan));
        // Neighbouring separators leave an empty piece between them: "a..b" gives three.
        scan = end == text.size() ? end : end + separator.size();
    }
    if (count < capacity)
        result.resize(count);
    return result;
}
