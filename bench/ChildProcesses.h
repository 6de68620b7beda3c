#pragma once
// The programs the benchmark starts, pellar-ctl and the unit simulator:
// started and ended with a check, and waited for by looking again.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstddef>
#include <thread>

namespace bench {

inline constexpr std::chrono::seconds START_TIMEOUT{10};
inline constexpr int END_TIMEOUT_MS = 10'000;
// How often a wait for another process looks again.
inline constexpr std::chrono::microseconds LOOK_AGAIN{200};

// Looks at `done` until it holds or the time is up.
template<typename Condition> bool waitFor(Condition done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(LOOK_AGAIN);
    }
    return true;
}

void startChecked(QProcess &process, const QString &program, const QStringList &arguments);
void endChecked(QProcess &process);

// Starts the simulator with `units` units, its state file in folder, and
// returns once every unit listens.
void startSimulatedUnits(QProcess &simulator, const QTemporaryDir &folder, std::size_t units);

} // namespace bench
