#pragma once
// The units window reading simulated units as "Read all" does (a discovery,
// its wait, then every unit read at once), beside the fleet reader doing the
// same without a window; and the UI thread's longest wait meanwhile, as a
// 1 ms timer on it sees it (GapWatch.h, which measures the log's too). Then
// the preview of "Apply changes..." with many units read and each edited, the
// reading put into its table directly, as no simulator answers that many in
// a benchmark's time.

#include <cstddef>
#include <vector>

namespace bench {

struct UnitsWindowFigures {
    // From the discovery's send to the last answer the window's model
    // showed (its last change of rows), in seconds, each round's.
    std::vector<double> windowSecondsEach;
    // From the discovery's send to the last answer the reader took.
    std::vector<double> readerSecondsEach;
    // The longest interval between the timer's firings, from "Read all" to
    // the window's reading finished, in milliseconds.
    std::vector<double> maxGapMsEach;
    // Rounds of either in which not every unit answered every item.
    std::size_t incompleteRounds = 0;
};

struct UnitsPreviewFigures {
    // From the click on "Apply changes..." to the preview's first paint.
    std::vector<double> secondsEach;
    // The longest interval between the timer's firings meanwhile.
    std::vector<double> maxGapMsEach;
    // The same from the preview's "Apply" to the run begun.
    std::vector<double> applyMaxGapMsEach;
};

// Every one of `units` units given a new address, in a chain (PlanFixtures.h).
UnitsPreviewFigures measureUnitsPreview(std::size_t units, int rounds);

// Starts the unit simulator with `units` units; nothing else may hold the
// program's port.
UnitsWindowFigures measureUnitsWindow(std::size_t units, int rounds);

} // namespace bench
