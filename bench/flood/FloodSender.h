#pragma once
// One sender process of the flood: for a bounded time it sends datagrams to
// the listening port as fast as it can, from many loopback source addresses,
// of every kind a hostile or broken network can produce.

#include <chrono>
#include <cstddef>
#include <string>

namespace flood {

// What a sender sent, by kind; reported on its standard output as one line.
struct SentCounts {
    std::size_t answers = 0;   // unit answers of the message format
    std::size_t garbage = 0;   // short datagrams whose first byte is not "{"
    std::size_t full = 0;      // exactly the listener's buffer, 8192 bytes
    std::size_t oversized = 0; // longer than the buffer, cut on receipt
    std::size_t refused = 0;   // sends the system refused (buffer space)

    std::size_t sent() const { return answers + garbage + full + oversized; }
    SentCounts &operator+=(const SentCounts &other);
    std::string line() const;
    static SentCounts fromLine(const std::string &line);
};

// Sender `index` of `senders` takes its share of the source addresses
// 127.0.0.2 to 127.0.0.254.
SentCounts sendFlood(int index, int senders, std::chrono::milliseconds duration);

} // namespace flood
