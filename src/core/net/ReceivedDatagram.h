#pragma once

#include "core/message/Ipv4.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace core {

// One received datagram as the listener hands it to the UI thread. Its bytes
// are a view into the queue's storage, valid until the next record is taken:
// handlers read them at once. The sender's address stays a number; its dotted
// text is made only where it is shown.
struct ReceivedDatagram {
    std::span<const std::uint8_t> bytes;
    Ipv4Address senderAddress;
    std::uint16_t senderPort = 0;
    std::uint16_t localPort = 0;
    std::chrono::system_clock::time_point arrivalTime;
    // The index of the network interface it arrived on; 0 when not known.
    unsigned arrivalInterface = 0;
};

} // namespace core
