// The flood: for a bounded time, sender processes in the private network send
// datagrams to the listening port as fast as they can (unit answers, garbage,
// datagrams of the buffer's size and longer, from many source addresses)
// while both windows run offscreen. Prints, one per line as "name: value",
// what was sent, received, dropped, logged and discarded, how long a click
// posted during the flood waited for the UI thread, and the peak memory
// against its budget. Ends with status 1 when the program was not responsive
// or over budget.
//
//   pellar-flood [SECONDS] [--dialog]      the flood (default 10 s); with
//                                          --dialog the settings dialog shows
//                                          throughout, and answers go to it
//   pellar-flood [SECONDS] --ctl           the same flood against
//                                          `pellar-ctl discover --wait 30`
//                                          (at most 29 s of it), its memory
//   pellar-flood --sender INDEX OF SECONDS one sender (started by the flood)

#include "ClickProbe.h"
#include "CtlFlood.h"
#include "FloodFigures.h"
#include "SenderProcesses.h"

#include "core/net/DroppedDatagrams.h"
#include "core/net/LoopbackOnly.h"
#include "core/session/UnitSession.h"
#include "ui/dialog/UnitSettingsDialog.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/shell/ProgramStart.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

using namespace std::chrono_literals;

constexpr int SENDERS = 2;
constexpr int DEFAULT_SECONDS = 10;
const QString DIALOG_ARGUMENT = QStringLiteral("--dialog");
const QString CTL_ARGUMENT = QStringLiteral("--ctl");
constexpr auto CLICK_INTERVAL = 100ms;
// Before the baseline is taken, the windows are shown and painted.
constexpr auto SETTLE = 300ms;
// The senders are given this much beyond their time to end.
constexpr auto SENDER_GRACE = 10s;
// After the senders end, the UI thread works off what waits; this long with
// nothing read and nothing waiting ends the run.
constexpr auto DRAIN_QUIET = 500ms;
constexpr auto DRAIN_LIMIT = 30s;

// Runs the event loop until `done` holds or `limit` has passed.
template<typename Done> void runUntil(Done done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Wakes the loop while nothing else happens, so that `done` is looked at.
    QTimer tick;
    tick.start(10ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Until nothing has been read and nothing has waited for DRAIN_QUIET.
void drain(const core::ListeningEndpoint &listener)
{
    auto quietSince = std::chrono::steady_clock::now();
    std::size_t lastReceived = flood::udpCounters().inDatagrams;
    runUntil(
        [&] {
            const std::size_t received = flood::udpCounters().inDatagrams;
            if (received != lastReceived || listener.heldCount() != 0) {
                lastReceived = received;
                quietSince = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - quietSince >= DRAIN_QUIET;
        },
        DRAIN_LIMIT);
}

flood::FloodFigures runFlood(int seconds, bool dialogShowing)
{
    flood::FloodFigures figures;
    figures.seconds = seconds;
    figures.senders = SENDERS;
    figures.dialogShowing = dialogShowing;

    ui::RunningProgram program = ui::startProgram();
    ui::MainWindow *mainWindow = program.mainWindow.get();
    ui::UnitSettingsDialog *dialog = &mainWindow->settingsDialog();
    mainWindow->show();
    if (dialogShowing) {
        // Shown as "Setup Unit" shows it, but without a nested loop; its
        // reload would only query addresses the flood made up.
        dialog->show();
        dialog->reloadTimer->stop();
    }
    runUntil([] { return false; }, SETTLE);
    figures.baselineBytes = flood::residentBytes();

    flood::ClickProbe probe(*mainWindow->unitList, CLICK_INTERVAL);
    const flood::SenderProcesses senders(SENDERS, seconds);
    probe.start();
    runUntil([&] { return senders.finished(); }, std::chrono::seconds(seconds) + SENDER_GRACE);
    probe.stop();
    figures.clickMs = probe.latencies();

    const core::ListeningEndpoint &listener = program.session->listeningEndpoint();
    drain(listener);
    figures.sent = senders.sent();
    figures.udp = flood::udpCounters();
    figures.socketDropped = listener.socketDropCount();
    figures.endpointDropped = listener.droppedCount();
    figures.stillHeld = listener.heldCount();
    figures.logged = program.session->eventLog().size();
    figures.logDiscarded = program.session->eventLog().discardedCount();
    figures.unitsListed = program.session->unitList().size();
    figures.unitsUnlisted = program.session->unitList().overflowCount();
    figures.peakBytes = flood::peakResidentBytes();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!core::onlyLoopbackInterface()) {
        std::fprintf(stderr, "pellar-flood: a network other than loopback is present; run it in scripts/in-netns\n");
        return 2;
    }
    if (argc == 5 && std::strcmp(argv[1], flood::SenderProcesses::SENDER_ARGUMENT) == 0) {
        const flood::SentCounts sent
            = flood::sendFlood(std::atoi(argv[2]), std::atoi(argv[3]), std::chrono::seconds(std::atoi(argv[4])));
        std::printf("%s\n", sent.line().c_str());
        return 0;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    int seconds = DEFAULT_SECONDS;
    for (const QString &argument : arguments)
        if (argument != DIALOG_ARGUMENT && argument != CTL_ARGUMENT)
            seconds = std::max(1, argument.toInt());
    try {
        if (arguments.contains(CTL_ARGUMENT)) {
            const flood::CtlFloodFigures figures = flood::runCtlFlood(seconds, SENDERS);
            figures.print();
            return figures.withinBudget() ? 0 : 1;
        }
        const flood::FloodFigures figures = runFlood(seconds, arguments.contains(DIALOG_ARGUMENT));
        figures.print();
        return figures.responsive() && figures.withinBudget() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pellar-flood: %s\n", error.what());
        return 2;
    }
}
