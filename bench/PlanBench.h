#pragma once
// Planning a large plan against an inventory, as `pellar-ctl apply` and the
// units window's preview do before anything is sent: a chain of address
// moves to be put in order, and a chain whose end is held, which refuses
// every move in turn. Each round times planApplication alone, on units and
// rows made beforehand, and checks what it decided.

#include <cstddef>
#include <vector>

namespace bench {

struct PlanFigures {
    std::vector<double> movesSecondsEach;
    std::vector<double> refusalsSecondsEach;
};

PlanFigures measurePlanning(std::size_t moves, std::size_t refusals, int rounds);

} // namespace bench
