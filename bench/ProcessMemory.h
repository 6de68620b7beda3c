#pragma once

#include <cstddef>

namespace bench {

// Resident set size of this process, from /proc/self/statm.
std::size_t residentBytes();

} // namespace bench
