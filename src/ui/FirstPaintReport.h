#pragma once
// Start-up time as the benchmark measures it: when the benchmark sets
// PELLAR_BENCH_FIRST_PAINT, the window's first paint prints
// "first_paint_ns: <CLOCK_MONOTONIC in nanoseconds>" on standard output and
// ends the program. Without the variable nothing changes.

class QWidget;

namespace ui {

inline constexpr char FIRST_PAINT_VARIABLE[] = "PELLAR_BENCH_FIRST_PAINT";

// Call before the window is shown.
void reportFirstPaintIfAsked(QWidget &window);

} // namespace ui
