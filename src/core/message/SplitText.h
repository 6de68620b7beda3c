#pragma once

#include <string>
#include <string_view>
#include <vector>

using TextParts = std::vector<std::string>;

// Splits text at every separator, in order. limit > 0 caps the number of
// pieces, the last one keeping the rest of the text with its separators;
// limit 0 means no cap, a negative limit gives nothing. A separator at the
// very end gives no empty last piece. The text ends at its first NUL.
TextParts splitText(std::string_view separator, std::string_view text, int limit);
