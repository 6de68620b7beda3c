#pragma once
// Work that waits for a window's first paint, and the start-up time as the
// benchmark measures it.

#include <functional>

class QWidget;

namespace ui {

inline constexpr char FIRST_PAINT_VARIABLE[] = "PELLAR_BENCH_FIRST_PAINT";

// Runs `then` once, on the event loop's pass after the window's first paint
// (painted and flushed). Hooks run in the reverse order they were added.
void afterFirstPaint(QWidget &window, std::function<void()> then);

// When the benchmark sets PELLAR_BENCH_FIRST_PAINT, the window's first paint
// prints "first_paint_ns: <CLOCK_MONOTONIC in nanoseconds>" on standard output
// and ends the program. Without the variable nothing changes. Add it last, so
// that it runs before any other work that waits for the paint.
void reportFirstPaintIfAsked(QWidget &window);

} // namespace ui
