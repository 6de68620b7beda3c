// Prints the figures of the receive path and the event log, one per line as
// "name: value": memory and speed of the log at a million rows, and bursts of
// datagrams through the listener beside a bare receive loop. It sends only
// over loopback; run it in the private network (bench/run does).

#include "BenchWindows.h"
#include "BurstBench.h"
#include "BurstSeries.h"
#include "Figures.h"
#include "LogBench.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

namespace {

constexpr std::size_t LOG_ROWS = 1'000'000;
// A delivery adds the rows of every datagram waiting, then the event loop
// runs: a batch stands for one such delivery.
constexpr std::size_t LOG_BATCH_ROWS = 1000;
constexpr std::size_t BURST_DATAGRAMS = 10'000;
constexpr int BURST_ROUNDS = 15;

using bench::BufferChoice;
using bench::BurstSeries;
using bench::printFigure;

void measureLog()
{
    bench::BenchWindows windows;
    const bench::LogFigures figures = bench::measureLog(windows, LOG_ROWS, LOG_BATCH_ROWS);
    printFigure("log_rows", LOG_ROWS);
    printFigure("log_batch_rows", LOG_BATCH_ROWS);
    printFigure("log_bytes_per_row", figures.bytesPerRow, 1);
    printFigure("log_rows_per_s", figures.rowsPerSecond, 0);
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

    printFigure("burst_logged", loggedDefault.handled());
    printBursts("burst", loggedDefault, "default");
    printFigure("burst_drain_ms", loggedDefault.drainMs(), 1);
    printFigure("burst_logged_large", loggedLarge.handled());
    printBursts("burst", loggedLarge, "large");
    printFigure("burst_drain_ms_large", loggedLarge.drainMs(), 1);
    // Rates are taken at the large buffer, where nothing is lost and the drain
    // shows the receiver's own speed.
    printFigure("listener_rows_per_s", loggedLarge.rowsPerSecond(), 0);

    printFigure("bare_received", bareDefault.handled());
    printBursts("bare", bareDefault, "default");
    printFigure("bare_drain_ms", bareDefault.drainMs(), 1);
    printFigure("bare_received_large", bareLarge.handled());
    printBursts("bare", bareLarge, "large");
    printFigure("bare_drain_ms_large", bareLarge.drainMs(), 1);
    printFigure("bare_rows_per_s", bareLarge.rowsPerSecond(), 0);

    const bool inOrder
        = loggedDefault.inOrder() && loggedLarge.inOrder() && bareDefault.inOrder() && bareLarge.inOrder();
    printFigure("burst_in_order", std::string(inOrder ? "yes" : "no"));
    return inOrder;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows store their placement; keep it away from the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    try {
        measureLog();
        return measureBursts() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pellar-bench: %s\n", error.what());
        return 1;
    }
}
