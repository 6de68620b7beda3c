#pragma once

#include "UnitMessage.h"

#include <cstdint>
#include <string>

namespace unitlink {

// One received datagram as the listener hands it to the UI thread. It owns
// its bytes: a copy, independent of the receive buffer.
struct ReceivedDatagram {
    Bytes Data;
    std::string SenderIP; // dotted decimal, no leading zeros
    std::uint16_t SenderPort = 0;
    std::uint16_t LocalPort = 0;
};

} // namespace unitlink
