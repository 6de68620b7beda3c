#pragma once
// How the answers a full unit list turned away are told, in the window and
// by pellar-ctl: real units may be among them.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace core {

// "1 answer from a unit not listed (the list holds N)", "M answers from units
// not listed (the list holds N)".
QString unlistedUnitsText(std::uint64_t count, std::size_t limit);

} // namespace core
