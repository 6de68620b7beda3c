#pragma once

#include <cstddef>
#include <vector>

namespace bench {

struct BenchWindows;

struct LogFigures {
    double bytesPerRow = 0;                // resident growth over the first pass
    std::vector<double> rowsPerSecondEach; // one figure per pass
    double rowsPerSecond = 0;              // the median of the passes
};

// Appends rows through the receive handler in batches and lets the event loop
// run after each batch, as deliveries do, in passes that each start from an
// empty log. The texts are as long as the receive handler ever writes: a
// 15-character address, a 5-digit port, a 12-character name.
LogFigures measureLog(BenchWindows &windows, std::size_t rows, std::size_t batchRows, int passes);

} // namespace bench
