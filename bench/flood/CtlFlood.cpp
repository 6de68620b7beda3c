#include "CtlFlood.h"

#include "SenderProcesses.h"
#include "SystemFigures.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace flood {
namespace {

using namespace std::chrono_literals;

constexpr int DISCOVER_WAIT_SECONDS = 30;
// The flood ends this much before the wait does, so that its last datagrams
// are handled while the peak is still being read.
constexpr int FLOOD_MARGIN_SECONDS = 1;
// Before the baseline is taken, pellar-ctl has bound its port and sent its
// discovery.
constexpr auto SETTLE = 300ms;
constexpr auto LOOK_INTERVAL = 50ms;
constexpr auto END_GRACE = 10s;
constexpr std::size_t MEMORY_ALLOWANCE = 16 * 1024 * 1024;

QString ctlProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pellar-ctl");
}

} // namespace

std::size_t CtlFloodFigures::memoryBudget() const
{
    return baselineBytes + MEMORY_ALLOWANCE;
}

void CtlFloodFigures::print() const
{
    std::printf("ctl_command: pellar-ctl discover --wait %d\n", DISCOVER_WAIT_SECONDS);
    std::printf("ctl_flood_seconds: %d\n", seconds);
    std::printf("ctl_sent: %zu\n", sent.sent());
    std::printf("ctl_ended: %s\n", ended ? "yes" : "no");
    std::printf("ctl_exit_code: %d\n", exitCode);
    std::printf("ctl_memory_start_mib: %.1f\n", double(baselineBytes) / MIB);
    std::printf("ctl_memory_peak_mib: %.1f\n", double(peakBytes) / MIB);
    std::printf("ctl_memory_budget_mib: %.1f\n", double(memoryBudget()) / MIB);
    std::printf("ctl_within_budget: %s\n", withinBudget() ? "yes" : "no");
    std::fflush(stdout);
}

CtlFloodFigures runCtlFlood(int seconds, int senders)
{
    CtlFloodFigures figures;
    figures.seconds = std::min(seconds, DISCOVER_WAIT_SECONDS - FLOOD_MARGIN_SECONDS);

    QProcess ctl;
    ctl.setStandardOutputFile(QProcess::nullDevice());
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ctl.start(ctlProgram(),
              {QStringLiteral("discover"), QStringLiteral("--wait"), QString::number(DISCOVER_WAIT_SECONDS)});
    if (!ctl.waitForStarted())
        throw std::runtime_error("cannot start " + ctlProgram().toStdString());
    const long pid = long(ctl.processId());
    std::this_thread::sleep_for(SETTLE);
    figures.baselineBytes = residentBytes(pid);

    const SenderProcesses flood(senders, figures.seconds);
    // The peak is read while the process still runs: its figures go with it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(DISCOVER_WAIT_SECONDS) + END_GRACE;
    while (ctl.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < end) {
        figures.peakBytes = std::max(figures.peakBytes, peakResidentBytes(pid));
        ctl.waitForFinished(int(std::chrono::milliseconds(LOOK_INTERVAL).count()));
    }
    figures.ended = ctl.state() == QProcess::NotRunning;
    if (!figures.ended) {
        ctl.kill();
        ctl.waitForFinished();
    }
    figures.exitCode = figures.ended && ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    // Wakes the loop, so that the senders' ends are seen.
    QTimer tick;
    tick.start(LOOK_INTERVAL);
    const auto sendersEnd = std::chrono::steady_clock::now() + END_GRACE;
    while (!flood.finished() && std::chrono::steady_clock::now() < sendersEnd)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!flood.finished())
        throw std::runtime_error("the senders did not end");
    figures.sent = flood.sent();
    return figures;
}

} // namespace flood
