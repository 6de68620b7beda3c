#pragma once
// Start-up time: from the exec of a program to its window's first paint,
// each start in a private network, runtime folder and settings folder of its
// own, on the offscreen platform. The program is measured beside the floor,
// an empty Qt Widgets window, and the same window with a line of text, start
// by start in turn.

#include <vector>

namespace bench {

struct StartupFigures {
    std::vector<double> programMs;
    std::vector<double> floorMs;
    std::vector<double> textFloorMs;
};

StartupFigures measureStartups(int starts);

} // namespace bench
