#pragma once
// What a datagram says, read straight from its bytes as the message format
// defines it: only the first RECEIVE_BUFFER_SIZE bytes count, and every
// position past the datagram's end reads as 0. The routing target holds the
// core's own reading against it.

#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzzcheck {

using ItemValue = decltype(core::ItemAnswer::value);

std::uint8_t byteAt(std::span<const std::uint8_t> datagram, std::size_t position);
// At most limit bytes from the start of the payload, ending before the
// first 0.
core::Text8 nameAt(std::span<const std::uint8_t> datagram, std::size_t limit);
// The value an answer about item carries in its payload.
ItemValue valueAt(std::span<const std::uint8_t> datagram, core::SettingItem item);

} // namespace fuzzcheck
