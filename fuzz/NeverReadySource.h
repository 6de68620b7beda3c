#pragma once
// A listening source that never has a datagram: the fuzz targets hand their
// datagrams to the session themselves, and open no socket for the listener.

#include "core/net/DatagramSource.h"

#include <cstdint>
#include <memory>

namespace fuzzinput {

// A ListeningEndpoint::SourceFactory. Its waits time out, or end at a wake.
std::unique_ptr<core::DatagramSource> openNeverReadySource(std::uint16_t port);

} // namespace fuzzinput
