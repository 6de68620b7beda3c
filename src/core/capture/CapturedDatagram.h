#pragma once
// One datagram as a capture keeps it: which way it went, its two ends, its
// bytes as the program had them and its full length on the wire, and when.

#include "core/message/Ipv4.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

enum class CaptureDirection { Received, Sent };

struct CaptureEndpoint {
    Ipv4Address address;
    std::uint16_t port = 0;
};

struct CapturedDatagram {
    CaptureDirection direction = CaptureDirection::Received;
    CaptureEndpoint source;
    CaptureEndpoint destination;
    // As read or sent; a capture keeps at most CAPTURED_DATAGRAM_LIMIT of them.
    std::span<const std::uint8_t> bytes;
    // The datagram's length on the wire, for one the read cut short; the
    // larger of this and bytes.size() counts, so 0 means "as long as bytes".
    std::size_t originalLength = 0;
    // Since the epoch, UTC: the kernel's arrival time for a received datagram,
    // the moment of the send for a sent one.
    std::chrono::nanoseconds time{0};
};

} // namespace core
