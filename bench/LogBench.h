#pragma once

#include <cstddef>

struct BenchWindows;

namespace bench {

struct LogFigures {
    double bytesPerRow = 0;
    double rowsPerSecond = 0;
};

// Appends rows through appendLogRow in batches and lets the event loop run after
// each batch, as deliveries do. The texts are as long as the receive handler
// ever writes: a 15-character address, a 5-digit port, a 12-character name.
LogFigures measureLog(BenchWindows &windows, std::size_t rows, std::size_t batchRows);

} // namespace bench
