#pragma once

#include <string_view>

namespace ctl {

// Writes the text to standard output at once, whole; false when it could not
// (a closed pipe, a full disk).
bool writeStandardOutput(std::string_view text);

} // namespace ctl
