#pragma once
// What one flood run measured, the limits it is held to, and their printing
// as "name: value" lines.

#include "FloodSender.h"
#include "SystemFigures.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace flood {

struct FloodFigures {
    int seconds = 0;
    int senders = 0;
    bool dialogShowing = false;
    SentCounts sent;
    UdpCounters udp;
    // The listening socket's own count, beside the namespace's; nothing when
    // it cannot be read.
    std::optional<std::uint64_t> socketDropped;
    std::size_t endpointDropped = 0;
    std::size_t stillHeld = 0;
    std::size_t logged = 0;
    std::uint64_t logDiscarded = 0;
    std::size_t unitsListed = 0;
    std::uint64_t unitsUnlisted = 0;
    std::vector<double> clickMs;
    std::size_t baselineBytes = 0;
    std::size_t peakBytes = 0;

    std::size_t handled() const;
    double worstClickMs() const;
    // Posted clicks were all handled within the limit.
    bool responsive() const;
    // The baseline and a fixed allowance: the log and the unit list are
    // bounded, so the budget does not grow with the flood's length.
    std::size_t memoryBudget() const;
    bool withinBudget() const { return peakBytes <= memoryBudget(); }

    void print() const;
};

} // namespace flood
