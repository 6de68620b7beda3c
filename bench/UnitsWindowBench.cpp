#include "UnitsWindowBench.h"

#include "BenchWindows.h"
#include "ChildProcesses.h"
#include "GapWatch.h"
#include "PlanFixtures.h"

#include "core/fleet/FleetReader.h"
#include "core/session/UnitSession.h"
#include "core/units/UnitsTableModel.h"
#include "ui/units/ApplyPreviewDialog.h"
#include "ui/units/UnitsWindow.h"

#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// A reading ends itself after two rounds of queries and their waits; a
// stuck one ends the benchmark.
constexpr std::chrono::seconds READING_TIMEOUT{60};
// A preview that takes longer is no figure worth waiting for.
constexpr std::chrono::seconds PREVIEW_TIMEOUT{600};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Round {
    double seconds = 0;
    double maxGapMs = 0;
    bool complete = false;
    double applyMaxGapMs = 0; // the preview's
};

// Runs the event loop until `done` holds; the UI thread's longest wait meanwhile.
template<typename Condition> double runUntil(Condition done, std::chrono::milliseconds limit = READING_TIMEOUT)
{
    const GapWatch watch = runWatchingGaps(done, limit);
    if (watch.timedOut)
        throw std::runtime_error("the units window did not finish in time");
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

// Notes the first paint of a widget that `watched` picks.
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(std::function<bool(const QWidget &)> watched)
        : m_watched(std::move(watched))
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    std::optional<Clock::time_point> time;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !time) {
            const auto *widget = qobject_cast<QWidget *>(receiver);
            if (widget && m_watched(*widget))
                time = Clock::now();
        }
        return false;
    }

private:
    std::function<bool(const QWidget &)> m_watched;
};

Round previewRound(const std::vector<core::FleetUnit> &units, const std::vector<core::PlanRow> &edits)
{
    BenchWindows windows;
    ui::UnitsWindow &window = windows.mainWindow.unitsWindow();
    {
        // The table's first paint of the units is no part of the figure.
        const FirstPaint table([&window](const QWidget &widget) { return widget.parentWidget() == window.table; });
        window.show();
        window.model->readingStarted(units);
        window.model->readingFinished();
        window.model->takePlan(edits);
        runUntil([&table] { return table.time.has_value(); }, PREVIEW_TIMEOUT);
    }

    const FirstPaint paints(
        [](const QWidget &widget) { return qobject_cast<const ui::ApplyPreviewDialog *>(widget.window()); });
    Round round;
    Clock::time_point click;
    QTimer::singleShot(0, [&] {
        click = Clock::now();
        window.applyButton->click();
    });
    round.maxGapMs = runUntil([&] { return paints.time.has_value(); }, PREVIEW_TIMEOUT);
    round.seconds = secondsBetween(click, *paints.time);
    round.complete = window.previewDialog && window.previewDialog->isVisible();
    if (!round.complete)
        return round;

    // "Apply": the run starts with every row's state shown. It goes with the
    // window, cancelled: its first units go nowhere (10.0.0.0/8 has no route
    // in the private network), and the reading of every unit at its end is
    // no part of the figure.
    QTimer::singleShot(0, [&window] { window.previewDialog->applyButton->click(); });
    round.applyMaxGapMs = runUntil([&window] { return window.isApplying(); }, PREVIEW_TIMEOUT);
    window.cancelReading();
    return round;
}

} // namespace

UnitsPreviewFigures measureUnitsPreview(std::size_t units, int rounds)
{
    const std::vector<core::FleetUnit> read = planUnits(units);
    const std::vector<core::PlanRow> edits = chainOfMoves(units);
    UnitsPreviewFigures figures;
    for (int round = 0; round < rounds; ++round) {
        const Round shown = previewRound(read, edits);
        if (!shown.complete)
            throw std::runtime_error("the apply preview did not show");
        figures.secondsEach.push_back(shown.seconds);
        figures.maxGapMsEach.push_back(shown.maxGapMs);
        figures.applyMaxGapMsEach.push_back(shown.applyMaxGapMs);
    }
    return figures;
}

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
