#pragma once
// pellar-ctl under the flood: `pellar-ctl discover --wait 30` while the same
// senders send to its port. pellar-ctl keeps no event log and a bounded unit
// list, so its memory is held to a small budget over what it took at start.

#include "FloodSender.h"

#include <cstddef>

namespace flood {

struct CtlFloodFigures {
    int seconds = 0;
    SentCounts sent;
    bool ended = false;
    int exitCode = -1;
    std::size_t baselineBytes = 0;
    std::size_t peakBytes = 0;

    std::size_t memoryBudget() const;
    bool withinBudget() const { return ended && peakBytes <= memoryBudget(); }
    void print() const;
};

// The flood lasts `seconds`, but not beyond the discovery's wait.
CtlFloodFigures runCtlFlood(int seconds, int senders);

} // namespace flood
