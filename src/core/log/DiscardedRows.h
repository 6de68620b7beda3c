#pragma once
// How the rows a full event log discarded are told: beside the dropped
// messages, in the same few words.

#include <QString>

#include <cstdint>

namespace core {

// "1 old log row discarded", "N old log rows discarded".
QString discardedRowsText(std::uint64_t count);

} // namespace core
