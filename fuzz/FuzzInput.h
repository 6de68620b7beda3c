#pragma once
// How a fuzz input stands for one received datagram, the same in every
// target: bytes 0 to 3 the sender's address, first octet first; bytes 4 and 5
// its port, high byte first; the rest the datagram, cut to the listener's
// buffer as the listener cuts it. A shorter input reads as zeros past its end.

#include "core/net/ReceivedDatagram.h"

#include <cstddef>
#include <cstdint>

namespace fuzzinput {

inline constexpr std::size_t SENDER_SIZE = 6;

// Arrived at the listening port on an interface the listener does not know,
// as every datagram the listener reads does. Its bytes are a view into the
// input.
core::ReceivedDatagram datagramFrom(const std::uint8_t *data, std::size_t size);

} // namespace fuzzinput
