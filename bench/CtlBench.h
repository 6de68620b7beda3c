#pragma once
// pellar-ctl measured as a user runs it, a process of its own: how fast
// `discover` lists a thousand units that answer one discovery at once, and
// how fast `watch --json` (its output to /dev/null) drains the same filled
// socket queue as the listener (DrainBench.h).

#include "DrainBench.h"

#include <cstddef>
#include <vector>

namespace bench {

struct DiscoverFigures {
    // Units listed per second, from the send to the last answer handled;
    // 0 for a round that did not list every unit exactly once.
    std::vector<double> unitsPerSecondEach;
    std::size_t incompleteRounds = 0;
};

// Starts the unit simulator with `units` units; nothing else may hold the
// program's port.
DiscoverFigures measureCtlDiscover(std::size_t units, int rounds);

struct InventoryFigures {
    // From the discovery's send to the last answer taken, as pellar-ctl
    // inventory reports it; each complete round's, in seconds.
    std::vector<double> secondsEach;
    std::vector<double> retriesEach;
    // Datagrams that the simulator's socket dropped for want of room, in
    // each round: the queries asked a second time stand for these.
    std::vector<double> unitDropsEach;
    // The simulator's receive buffer, which net.core.rmem_max caps.
    std::size_t unitReceiveBuffer = 0;
    // Rounds that did not give one complete row per unit; their times are
    // left out of secondsEach.
    std::size_t incompleteRounds = 0;
};

// The floor of one inventory: the discovery's wait, then eight queries one
// pause apart.
double inventoryFloorSeconds();

// `pellar-ctl inventory --csv` against `units` simulated units, rounds times;
// nothing else may hold the program's port.
InventoryFigures measureCtlInventory(std::size_t units, int rounds);

struct ApplyFigures {
    // Seconds per unit of `pellar-ctl apply` beyond the inventory it takes
    // first (an inventory alone, timed beside it, is taken off): a unit's
    // reading, settings, read-back, and its share of the check at the end.
    std::vector<double> secondsPerUnitEach;
    // Rounds in which not every unit was applied and verified.
    std::size_t incompleteRounds = 0;
};

// What a unit costs at the least: read before, seven settings a pause
// apart, read back.
double applyFloorSecondsPerUnit();

// `pellar-ctl apply` of a plan that gives each of `units` simulated units a
// new host name, rounds times; nothing else may hold the program's port.
ApplyFigures measureCtlApply(std::size_t units, int rounds);

// Starts `pellar-ctl watch --json`, stops it, fills its socket's queue,
// lets it go on and ends it once the queue has drained; the time is the
// one it reports itself, from its first read to its last line written.
// Nothing else may hold the program's port.
DrainRound drainCtlWatch(QueueFiller &filler);

} // namespace bench
