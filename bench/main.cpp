// Prints the figures of the receive path and the event log, one per line as
// "name: value": memory and speed of the log at a million rows; receivers
// draining a filled socket queue (the listener beside two bare loops); bursts
// and what they lose; the UI thread's longest wait while rows arrive;
// pellar-ctl's discover, inventory (of a thousand units, and growing to ten
// thousand) and watch; the units window reading many units beside the reader
// alone; planning a large plan and the units window's preview of one; and the
// start-up time beside an empty window's.
// Parts named on the command line run alone, in their usual order.
// pellar-ctl's discovery is a broadcast, so the benchmark runs only in the
// private network (bench/run puts it there).

#include "BenchWindows.h"
#include "BurstBench.h"
#include "BurstSeries.h"
#include "CtlBench.h"
#include "DrainBench.h"
#include "DrainSeries.h"
#include "Figures.h"
#include "FinishLine.h"
#include "GapBench.h"
#include "GatedSource.h"
#include "LogBench.h"
#include "Median.h"
#include "PlanBench.h"
#include "ReceiveGate.h"
#include "StartupBench.h"
#include "UnitsWindowBench.h"

#include "core/net/DatagramQueue.h"
#include "core/net/LoopbackOnly.h"

#include <QApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr std::size_t LOG_ROWS = 1'000'000;
// A delivery adds the rows of every datagram waiting, then the event loop
// runs: a batch stands for one such delivery.
constexpr std::size_t LOG_BATCH_ROWS = 1000;
constexpr int LOG_PASSES = 3;
constexpr int DRAIN_ROUNDS = 31;
// A fill stops here if the socket's queue takes more: half the bound of the
// listener's own queue, which must take all of it.
constexpr std::size_t DRAIN_LIMIT = core::DatagramQueue::DEFAULT_RECORD_LIMIT / 2;
constexpr std::size_t BURST_DATAGRAMS = 10'000;
constexpr int BURST_ROUNDS = 15;
constexpr std::size_t GAP_DATAGRAMS = 1'000'000;
constexpr int STARTS = 10;
constexpr std::size_t DISCOVERED_UNITS = 1000;
constexpr int DISCOVER_ROUNDS = 7;
constexpr std::size_t INVENTORIED_UNITS = 1000;
constexpr int INVENTORY_ROUNDS = 5;
// The same from a thousand units to ten thousand, the largest read most
// often: about half a minute.
constexpr std::size_t SCALE_UNITS[] = {1000, 2500, 5000, 10'000};
constexpr int SCALE_ROUNDS = 3;
constexpr int SCALE_LARGEST_ROUNDS = 5;
// Twenty units, as a technician sets up a small site; three rounds of about
// thirty seconds each.
constexpr std::size_t APPLIED_UNITS = 20;
constexpr int APPLY_ROUNDS = 3;
// Each round reads with the window and without: about five seconds.
constexpr std::size_t UNITS_WINDOW_UNITS = 1000;
constexpr int UNITS_WINDOW_ROUNDS = 3;
// As many units as the unit list keeps: a plan for each.
constexpr std::size_t PLANNED_MOVES = 65'536;
constexpr std::size_t PLANNED_REFUSALS = 32'768;
constexpr int PLAN_ROUNDS = 5;
constexpr std::size_t PREVIEWED_UNITS = 65'536;
constexpr int PREVIEW_ROUNDS = 3;

using bench::BufferChoice;
using bench::BurstSeries;
using bench::DrainSeries;
using bench::printFigure;
using bench::printFigures;

void measureLog()
{
    bench::BenchWindows windows;
    const bench::LogFigures figures = bench::measureLog(windows, LOG_ROWS, LOG_BATCH_ROWS, LOG_PASSES);
    printFigure("log_rows", LOG_ROWS);
    printFigure("log_batch_rows", LOG_BATCH_ROWS);
    printFigure("log_bytes_per_row", figures.bytesPerRow, 1);
    printFigure("log_rows_per_s", figures.rowsPerSecond, 0);
    printFigures("log_rows_per_s_each", figures.rowsPerSecondEach, 0);
}

void printDrains(const char *name, const DrainSeries &series)
{
    const std::string prefix(name);
    printFigure((prefix + "_queue_datagrams").c_str(), series.queueDatagrams(), 0);
    printFigure((prefix + "_rows_per_s").c_str(), series.rowsPerSecond(), 0);
    printFigures((prefix + "_rows_per_s_each").c_str(), series.rowsPerSecondEach(), 0);
}

bool measureDrains()
{
    bench::ReceiveGate gate;
    bench::FinishLine finish;
    bench::BenchWindows windows(bench::gatedSourceFactory(gate, finish));
    core::ListeningEndpoint &listener = windows.session.listeningEndpoint();
    bench::QueueFiller filler(DRAIN_LIMIT);
    DrainSeries listened, oneByOne, inBatches, watched;
    // The receivers take turns, in an order that rotates from round to round,
    // so that all meet the same load from the rest of the machine. The
    // endpoint gives the port up while a bare loop or pellar-ctl holds it.
    constexpr int RECEIVERS = 4;
    for (int round = 0; round < DRAIN_ROUNDS; ++round) {
        for (int turn = 0; turn < RECEIVERS; ++turn) {
            switch ((round + turn) % RECEIVERS) {
            case 0:
                listener.setActive(true);
                listened.add(bench::drainListener(windows, gate, finish, filler));
                break;
            case 1:
                listener.setActive(false);
                oneByOne.add(bench::drainBare(bench::BareLoop::OneByOne, gate, finish, filler));
                break;
            case 2:
                listener.setActive(false);
                watched.add(bench::drainCtlWatch(filler));
                break;
            default:
                listener.setActive(false);
                inBatches.add(bench::drainBare(bench::BareLoop::InBatches, gate, finish, filler));
                break;
            }
        }
    }

    printFigure("drain_rounds", std::size_t(DRAIN_ROUNDS));
    printFigure("drain_rcvbuf_bytes", listened.receiveBuffer());
    printFigure("drain_queue_bytes", listened.queueBytes(), 0);
    printDrains("listener", listened);
    printDrains("bare", oneByOne);
    printDrains("bare_mmsg", inBatches);
    printDrains("ctl_watch", watched);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    printFigure("listener_vs_bare_mmsg", ratio(listened.rowsPerSecond(), inBatches.rowsPerSecond()), 2);
    printFigure("listener_vs_bare", ratio(listened.rowsPerSecond(), oneByOne.rowsPerSecond()), 2);
    printFigure("ctl_watch_vs_listener", ratio(watched.rowsPerSecond(), listened.rowsPerSecond()), 2);
    printFigure("drain_incomplete_rounds", listened.incompleteRounds() + oneByOne.incompleteRounds()
                                               + inBatches.incompleteRounds() + watched.incompleteRounds());
    printFigure("drain_in_order", std::string(listened.inOrder() ? "yes" : "no"));
    return listened.inOrder();
}

// Prints the figures of one receiver at one buffer; `suffix` tells the buffer.
void printBursts(const char *name, const BurstSeries &series, const std::string &suffix)
{
    printFigure((std::string(name) + "_lost_" + suffix).c_str(), series.lost());
    printFigure((std::string(name) + "_lost_" + suffix + "_each").c_str(), series.lostEachRound());
}

bool measureBursts()
{
    bench::BenchWindows windows;
    core::ListeningEndpoint &listener = windows.session.listeningEndpoint();
    BurstSeries loggedDefault(BURST_DATAGRAMS), loggedLarge(BURST_DATAGRAMS);
    BurstSeries bareDefault(BURST_DATAGRAMS), bareLarge(BURST_DATAGRAMS);
    // Rounds alternate between the two receivers so that both meet the same
    // load from the rest of the machine. The endpoint gives the port up while
    // the bare loop holds it.
    for (int round = 0; round < BURST_ROUNDS; ++round) {
        for (const BufferChoice choice : {BufferChoice::KernelDefault, BufferChoice::Large}) {
            const bool large = choice == BufferChoice::Large;
            listener.setActive(false);
            (large ? bareLarge : bareDefault).add(bench::receiveBareBurst(BURST_DATAGRAMS, choice));
            listener.setActive(true);
            (large ? loggedLarge : loggedDefault).add(bench::logBurst(windows, BURST_DATAGRAMS, choice));
        }
    }

    printFigure("burst_datagrams", BURST_DATAGRAMS);
    printFigure("burst_rounds", std::size_t(BURST_ROUNDS));
    printFigure("rcvbuf_default_bytes", std::size_t(loggedDefault.receiveBuffer()));
    printFigure("rcvbuf_large_bytes", std::size_t(loggedLarge.receiveBuffer()));

    // A burst is received while it is sent: its drain time is the sender's
    // as much as the receiver's, so only the losses tell receivers apart.
    printFigure("burst_logged", loggedDefault.handled());
    printBursts("burst", loggedDefault, "default");
    printFigure("burst_drain_ms", loggedDefault.drainMs(), 1);
    printFigure("burst_logged_large", loggedLarge.handled());
    printBursts("burst", loggedLarge, "large");
    printFigure("burst_drain_ms_large", loggedLarge.drainMs(), 1);

    printFigure("bare_received", bareDefault.handled());
    printBursts("bare", bareDefault, "default");
    printFigure("bare_drain_ms", bareDefault.drainMs(), 1);
    printFigure("bare_received_large", bareLarge.handled());
    printBursts("bare", bareLarge, "large");
    printFigure("bare_drain_ms_large", bareLarge.drainMs(), 1);

    const bool inOrder
        = loggedDefault.inOrder() && loggedLarge.inOrder() && bareDefault.inOrder() && bareLarge.inOrder();
    printFigure("burst_in_order", std::string(inOrder ? "yes" : "no"));
    return inOrder;
}

void measureLogGaps()
{
    const bench::GapFigures figures = bench::measureLogGaps(GAP_DATAGRAMS);
    printFigure("log_gap_datagrams", GAP_DATAGRAMS);
    printFigure("log_max_gap_ms", figures.maxGapMs, 1);
    printFigure("log_gap_logged", figures.logged);
    printFigure("log_gap_lost", figures.lost);
    printFigure("log_gap_max_held", figures.maxHeld);
    printFigure("log_gap_rows_per_s", figures.rowsPerSecond, 0);
}

void measureCtlDiscover()
{
    const bench::DiscoverFigures figures = bench::measureCtlDiscover(DISCOVERED_UNITS, DISCOVER_ROUNDS);
    printFigure("ctl_discover_units", DISCOVERED_UNITS);
    printFigure("ctl_discover_units_per_s", bench::median(figures.unitsPerSecondEach), 0);
    printFigures("ctl_discover_units_per_s_each", figures.unitsPerSecondEach, 0);
    printFigure("ctl_discover_incomplete_rounds", figures.incompleteRounds);
}

void measureCtlInventory()
{
    const bench::InventoryFigures figures = bench::measureCtlInventory(INVENTORIED_UNITS, INVENTORY_ROUNDS);
    const double seconds = bench::median(figures.secondsEach);
    printFigure("ctl_inventory_units", INVENTORIED_UNITS);
    printFigure("ctl_inventory_units_per_s", seconds > 0 ? double(INVENTORIED_UNITS) / seconds : 0, 0);
    printFigure("ctl_inventory_s", seconds, 3);
    printFigures("ctl_inventory_s_each", figures.secondsEach, 3);
    printFigure("ctl_inventory_floor_s", bench::inventoryFloorSeconds(), 3);
    printFigure("ctl_inventory_retries", bench::median(figures.retriesEach), 0);
    printFigures("ctl_inventory_retries_each", figures.retriesEach, 0);
    printFigure("ctl_inventory_incomplete_rounds", figures.incompleteRounds);
}

void measureCtlInventoryScale()
{
    std::vector<double> growthSeconds;
    std::size_t smallerIncomplete = 0;
    bench::InventoryFigures largest;
    for (const std::size_t units : SCALE_UNITS) {
        const bool isLargest = units == std::end(SCALE_UNITS)[-1];
        bench::InventoryFigures figures
            = bench::measureCtlInventory(units, isLargest ? SCALE_LARGEST_ROUNDS : SCALE_ROUNDS);
        growthSeconds.push_back(bench::median(figures.secondsEach));
        if (isLargest)
            largest = std::move(figures);
        else
            smallerIncomplete += figures.incompleteRounds;
    }
    printFigure("ctl_inventory_10k_units", std::end(SCALE_UNITS)[-1]);
    printFigure("ctl_inventory_10k_s", growthSeconds.back(), 3);
    printFigures("ctl_inventory_10k_s_each", largest.secondsEach, 3);
    printFigure("ctl_inventory_10k_floor_s", bench::inventoryFloorSeconds(), 3);
    printFigure("ctl_inventory_10k_retries", bench::median(largest.retriesEach), 0);
    printFigures("ctl_inventory_10k_retries_each", largest.retriesEach, 0);
    printFigures("ctl_inventory_10k_unit_drops_each", largest.unitDropsEach, 0);
    printFigure("ctl_inventory_10k_unit_rcvbuf_bytes", largest.unitReceiveBuffer);
    printFigure("ctl_inventory_10k_incomplete_rounds", largest.incompleteRounds);
    std::vector<double> sizes(std::begin(SCALE_UNITS), std::end(SCALE_UNITS));
    printFigures("ctl_inventory_growth_units", sizes, 0);
    printFigures("ctl_inventory_growth_s", growthSeconds, 3);
    printFigure("ctl_inventory_growth_1k_to_10k",
                growthSeconds.front() > 0 ? growthSeconds.back() / growthSeconds.front() : 0, 2);
    printFigure("ctl_inventory_growth_incomplete_rounds", smallerIncomplete);
}

void measureCtlApply()
{
    const bench::ApplyFigures figures = bench::measureCtlApply(APPLIED_UNITS, APPLY_ROUNDS);
    const double perUnit = bench::median(figures.secondsPerUnitEach);
    const double floor = bench::applyFloorSecondsPerUnit();
    printFigure("ctl_apply_units", APPLIED_UNITS);
    printFigure("ctl_apply_s_per_unit", perUnit, 3);
    printFigures("ctl_apply_s_per_unit_each", figures.secondsPerUnitEach, 3);
    printFigure("ctl_apply_floor_s_per_unit", floor, 3);
    printFigure("ctl_apply_vs_floor", perUnit / floor, 2);
    printFigure("ctl_apply_incomplete_rounds", figures.incompleteRounds);
}

void measureUnitsWindow()
{
    const bench::UnitsWindowFigures figures = bench::measureUnitsWindow(UNITS_WINDOW_UNITS, UNITS_WINDOW_ROUNDS);
    const double window = bench::median(figures.windowSecondsEach);
    const double reader = bench::median(figures.readerSecondsEach);
    printFigure("units_window_units", UNITS_WINDOW_UNITS);
    printFigure("units_window_read_s", window, 3);
    printFigures("units_window_read_s_each", figures.windowSecondsEach, 3);
    printFigure("units_window_reader_s", reader, 3);
    printFigures("units_window_reader_s_each", figures.readerSecondsEach, 3);
    printFigure("units_window_read_vs_reader", reader > 0 ? window / reader : 0, 2);
    printFigure("units_window_max_gap_ms", bench::median(figures.maxGapMsEach), 1);
    printFigures("units_window_max_gap_ms_each", figures.maxGapMsEach, 1);
    printFigure("units_window_incomplete_rounds", figures.incompleteRounds);
}

void measurePlanning()
{
    const bench::PlanFigures figures = bench::measurePlanning(PLANNED_MOVES, PLANNED_REFUSALS, PLAN_ROUNDS);
    printFigure("plan_65536_moves_s", bench::median(figures.movesSecondsEach), 3);
    printFigures("plan_65536_moves_s_each", figures.movesSecondsEach, 3);
    printFigure("plan_32768_refusals_s", bench::median(figures.refusalsSecondsEach), 3);
    printFigures("plan_32768_refusals_s_each", figures.refusalsSecondsEach, 3);
}

void measureUnitsPreview()
{
    const bench::UnitsPreviewFigures figures = bench::measureUnitsPreview(PREVIEWED_UNITS, PREVIEW_ROUNDS);
    printFigure("units_preview_65536_s", bench::median(figures.secondsEach), 3);
    printFigures("units_preview_65536_s_each", figures.secondsEach, 3);
    printFigure("units_preview_max_gap_ms", bench::median(figures.maxGapMsEach), 1);
    printFigures("units_preview_max_gap_ms_each", figures.maxGapMsEach, 1);
    printFigure("units_preview_apply_max_gap_ms", bench::median(figures.applyMaxGapMsEach), 1);
    printFigures("units_preview_apply_max_gap_ms_each", figures.applyMaxGapMsEach, 1);
}

void measureStartups()
{
    const bench::StartupFigures figures = bench::measureStartups(STARTS);
    const double program = bench::median(figures.programMs);
    const double floor = bench::median(figures.floorMs);
    printFigure("startup_platform", std::string("offscreen"));
    printFigure("startup_ms", program, 1);
    printFigures("startup_ms_each", figures.programMs, 1);
    printFigure("startup_floor_ms", floor, 1);
    printFigures("startup_floor_ms_each", figures.floorMs, 1);
    printFigure("startup_vs_floor", floor > 0 ? program / floor : 0, 2);
    const double textFloor = bench::median(figures.textFloorMs);
    printFigure("startup_text_floor_ms", textFloor, 1);
    printFigures("startup_text_floor_ms_each", figures.textFloorMs, 1);
    printFigure("startup_vs_text_floor", textFloor > 0 ? program / textFloor : 0, 2);
}

struct FigureGroup {
    const char *name;
    bool (*measure)();
};

// Each group of figures by the name that picks it on the command line.
const FigureGroup FIGURE_GROUPS[]{
    {"log", [] { return measureLog(), true; }},
    {"drains", measureDrains},
    {"bursts", measureBursts},
    {"gaps", [] { return measureLogGaps(), true; }},
    {"discover", [] { return measureCtlDiscover(), true; }},
    {"inventory", [] { return measureCtlInventory(), true; }},
    {"inventory_scale", [] { return measureCtlInventoryScale(), true; }},
    {"apply", [] { return measureCtlApply(), true; }},
    {"units_window", [] { return measureUnitsWindow(), true; }},
    {"plan", [] { return measurePlanning(), true; }},
    {"units_preview", [] { return measureUnitsPreview(), true; }},
    {"startup", [] { return measureStartups(), true; }},
};

bool isFigureGroup(const char *name)
{
    for (const FigureGroup &group : FIGURE_GROUPS) {
        if (std::strcmp(group.name, name) == 0)
            return true;
    }
    return false;
}

} // namespace

// pellar-bench [GROUP...]: the named groups of figures (log, drains, bursts,
// gaps, discover, inventory, inventory_scale, apply, units_window, plan,
// units_preview, startup), or all of them.
int main(int argc, char *argv[])
{
    if (!core::onlyLoopbackInterface()) {
        std::fprintf(stderr, "pellar-bench: a network other than loopback is present; run it in scripts/in-netns\n");
        return 2;
    }
    std::vector<const char *> chosen(argv + 1, argv + argc);
    for (const char *name : chosen) {
        if (!isFigureGroup(name)) {
            std::fprintf(stderr, "pellar-bench: no figures called \"%s\"\n", name);
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows store their placement; keep it away from the user's.
    QStandardPaths::setTestModeEnabled(true);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    try {
        bool inOrder = true;
        for (const FigureGroup &group : FIGURE_GROUPS) {
            const auto named = [&group](const char *name) { return std::strcmp(name, group.name) == 0; };
            if (chosen.empty() || std::any_of(chosen.begin(), chosen.end(), named))
                inOrder = group.measure() && inOrder;
        }
        return inOrder ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pellar-bench: %s\n", error.what());
        return 1;
    }
}
