#pragma once
// The UI thread's responsiveness as a 1 ms timer on it sees it: the event
// loop runs, the timer notes the longest interval between its firings, and
// on each firing the measurement looks at its own progress.

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace bench {

struct GapWatch {
    double maxGapMs = 0;
    bool timedOut = false; // the limit passed before the tick said done
};

// Runs the event loop until tick(), called on each firing, returns true, or
// until `limit` has passed since `since`, where the first interval starts.
template<typename Tick>
GapWatch runWatchingGaps(Tick tick, std::chrono::milliseconds limit,
                         std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now())
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds INTERVAL{1};
    GapWatch watch;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(INTERVAL);
    auto lastFiring = since;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        watch.maxGapMs = std::max(watch.maxGapMs, std::chrono::duration<double, std::milli>(now - lastFiring).count());
        lastFiring = now;
        watch.timedOut = now - since > limit;
        if (tick() || watch.timedOut)
            loop.quit();
    });
    timer.start();
    loop.exec();
    return watch;
}

} // namespace bench
