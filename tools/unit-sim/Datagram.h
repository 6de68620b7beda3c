#pragma once

#include "UnitCodec.h"

#include <chrono>
#include <cstdint>

namespace unitsim {

// One datagram that arrived at port 33334, with the address it was sent to,
// which tells a unicast to one unit from a broadcast.
struct Datagram {
    Bytes data;
    Octets sender{};
    std::uint16_t senderPort = 0;
    Octets destination{};
    std::chrono::system_clock::time_point arrival = std::chrono::system_clock::now();
};

} // namespace unitsim
