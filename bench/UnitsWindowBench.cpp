#include "UnitsWindowBench.h"

#include "BenchWindows.h"
#include "ChildProcesses.h"
#include "GapWatch.h"

#include "core/fleet/FleetReader.h"
#include "core/session/UnitSession.h"
#include "core/units/UnitsTableModel.h"
#include "ui/units/UnitsWindow.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// A reading ends itself after two rounds of queries and their waits; a
// stuck one ends the benchmark.
constexpr std::chrono::seconds READING_TIMEOUT{60};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Round {
    double seconds = 0;
    double maxGapMs = 0;
    bool complete = false;
};

// Runs the event loop until `done` holds; the UI thread's longest wait meanwhile.
template<typename Condition> double runUntil(Condition done)
{
    const GapWatch watch = runWatchingGaps(done, READING_TIMEOUT);
    if (watch.timedOut)
        throw std::runtime_error("a reading of the units did not finish in time");
    return watch.maxGapMs;
}

// "Read all" in the units window, opened beforehand; the program as a start
// makes it, its main window shown.
Round windowRound(std::size_t units)
{
    BenchWindows windows;
    ui::UnitsWindow &window = windows.mainWindow.unitsWindow();
    window.show();
    QCoreApplication::processEvents();
    Clock::time_point lastShown;
    QObject::connect(window.model, &QAbstractItemModel::dataChanged, [&] { lastShown = Clock::now(); });
    bool finished = false;
    QObject::connect(&window, &ui::UnitsWindow::readingFinished, [&] { finished = true; });

    Round round;
    Clock::time_point discovery;
    QTimer::singleShot(0, [&] {
        discovery = Clock::now();
        window.readAllButton->click();
    });
    round.maxGapMs = runUntil([&] { return finished; });
    round.seconds = secondsBetween(discovery, lastShown);
    round.complete = window.model->readCount() == units && window.model->completeCount() == units;
    return round;
}

// The same reading without a window: a session alone, the discovery, the
// window's wait, then the reader, logging answers as the window has it do.
Round readerRound(std::size_t units)
{
    core::UnitSession session;
    session.openDeliveries();
    const auto discovery = Clock::now();
    session.discoverUnits();
    runUntil([&] { return Clock::now() - discovery >= ui::UnitsWindow::DISCOVERY_WAIT; });

    core::FleetReader reader(session);
    reader.setAnswersLogged(true);
    bool finished = false;
    QObject::connect(&reader, &core::FleetReader::finished, [&] { finished = true; });
    reader.start();
    runUntil([&] { return finished; });

    Round round;
    const auto lastAnswer = reader.lastAnswerTime();
    round.seconds = lastAnswer ? secondsBetween(discovery, *lastAnswer) : 0;
    round.complete = reader.units().size() == units
                     && std::none_of(reader.units().begin(), reader.units().end(),
                                     [](const core::FleetUnit &unit) { return unit.incomplete(); });
    return round;
}

} // namespace

UnitsWindowFigures measureUnitsWindow(std::size_t units, int rounds)
{
    QTemporaryDir folder;
    QProcess simulator;
    startSimulatedUnits(simulator, folder, units);

    UnitsWindowFigures figures;
    // The two take turns, in an order that alternates from round to round,
    // so that both meet the same load from the rest of the machine.
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                const Round read = windowRound(units);
                figures.windowSecondsEach.push_back(read.seconds);
                figures.maxGapMsEach.push_back(read.maxGapMs);
                figures.incompleteRounds += read.complete ? 0 : 1;
            } else {
                const Round read = readerRound(units);
                figures.readerSecondsEach.push_back(read.seconds);
                figures.incompleteRounds += read.complete ? 0 : 1;
            }
        }
    }
    endChecked(simulator);
    return figures;
}

} // namespace bench
