/*
 * Runs pellar-ctl as a child process, once or more per round, and turns what it prints, or how
 * long it takes, into figures. The discover, inventory and apply measurements each start one
 * simulator, run all their rounds against it and end it afterwards. Discover, inventory and watch
 * supply their own timings in their output; apply is timed from outside, with a separately timed
 * inventory taken off. The watch drain needs no simulator: the process is stopped, its socket
 * queue filled, and then it is let go on. A child that does not end in time throws, while a round
 * with incomplete results is counted or marked and the run continues.
 */
#include "CtlBench.h"

#include "BesideBenchmark.h"
#include "ChildProcesses.h"
#include "ProcessSocket.h"
#include "SocketMemory.h"

#include "core/message/UnitMessage.h"
#include "core/session/UnitSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds only the wait for the socket queue to empty; when it passes, the round is marked
// incomplete and nothing is thrown.
constexpr std::chrono::milliseconds DRAIN_TIMEOUT{3000};
// Long enough for a thousand answers on loopback, many times over.
constexpr const char *DISCOVER_WAIT_S = "1";
// Both passed to pellar-ctl as --wait and added into inventoryFloorSeconds(), so that the floor
// follows the wait really used.
constexpr double INVENTORY_WAIT_S = 1;
constexpr int QUERIES_PER_READING = 8;
constexpr int SETTING_MESSAGES = 7;
// Twenty units take about thirty seconds; a stuck run ends the benchmark.
constexpr int APPLY_TIMEOUT_MS = 300'000;

// Reads the state letter in /proc. If the process is gone, the line stays empty and the answer is
// false.
bool stopped(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the process name, which stands in parentheses and may itself hold spaces
    // or a ')', so the search is for the last one. In "42 (pellar-ctl) T 1" the letter is two
    // characters after it.
    const auto afterName = line.rfind(')');
    return afterName != std::string::npos && line.size() > afterName + 2 && line[afterName + 2] == 'T';
}

QJsonObject lastJsonLine(const QByteArray &output)
{
    // The summary is the last line, after whatever else was printed. Output that is not JSON gives
    // an empty object, whose values then read as 0.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.isEmpty() ? QByteArray() : lines.back()).object();
}

// Returns units per second, or 0 for a round that does not count; measureCtlDiscover relies on
// that 0 to count incomplete rounds.
double discoverRound(std::size_t units)
{
    QProcess discover;
    discover.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startChecked(discover, besideBenchmark("pellar-ctl"),
                 {QStringLiteral("discover"), QStringLiteral("--json"), QStringLiteral("--wait"),
                  QLatin1String(DISCOVER_WAIT_S)});
    if (!discover.waitForFinished(END_TIMEOUT_MS))
        throw std::runtime_error("pellar-ctl discover did not end");
    const QJsonObject list = QJsonDocument::fromJson(discover.readAllStandardOutput()).object();
    const QJsonArray listed = list.value(QStringLiteral("units")).toArray();
    QSet<QString> seen;
    for (const QJsonValue &unit : listed) {
        const QJsonObject fields = unit.toObject();
        seen.insert(fields.value(QStringLiteral("address")).toString() + QLatin1Char('%')
                    + fields.value(QStringLiteral("interface")).toString());
    }
    const double lastAnswerUs = list.value(QStringLiteral("last_answer_us")).toDouble();
    // Both sizes are needed: with 1000 units, a list of 1000 entries with one repeated has only
    // 999 distinct keys and fails, and so does a list of 1001 with 1000 distinct.
    const bool eachOnce = std::size_t(listed.size()) == units && std::size_t(seen.size()) == units;
    // Microseconds to seconds: 1000 units with the last answer at 50000 us give 20000 units per
    // second. The check for more than 0 also keeps an absent field from dividing by zero.
    return eachOnce && lastAnswerUs > 0 ? double(units) / (lastAnswerUs / 1e6) : 0;
}

// Its figures from the line it ends with on standard error:
// "N units read, S s from the discovery to the last answer; R queries asked a second time".
struct InventoryRound {
    bool complete = false;
    double seconds = 0;
    double retries = 0;
};

InventoryRound inventoryRound(std::size_t units)
{
    // Standard error is not forwarded here, unlike in the other runs, because the summary line is
    // read from it below.
    QProcess inventory;
    startChecked(inventory, besideBenchmark("pellar-ctl"),
                 {QStringLiteral("inventory"), QStringLiteral("--csv"), QStringLiteral("--wait"),
                  QString::number(INVENTORY_WAIT_S)});
    if (!inventory.waitForFinished(END_TIMEOUT_MS))
        throw std::runtime_error("pellar-ctl inventory did not end");
    const QList<QByteArray> rows = inventory.readAllStandardOutput().trimmed().split('\n');
    std::size_t okRows = 0;
    for (const QByteArray &row : rows)
        okRows += row.trimmed().endsWith(",ok") ? 1 : 0;
    static const QRegularExpression summary(
        QStringLiteral("(\\d+) units? read, ([0-9.]+) s from the discovery to the last answer; (\\d+) quer"));
    // Without a match every capture is empty and converts to 0; hasMatch() below keeps such a
    // round from passing as complete.
    const QRegularExpressionMatch found = summary.match(QString::fromUtf8(inventory.readAllStandardError()));
    InventoryRound round;
    round.seconds = found.captured(2).toDouble();
    round.retries = found.captured(3).toDouble();
    round.complete
        = found.hasMatch() && found.captured(1).toULongLong() == units && okRows == units && inventory.exitCode() == 0;
    return round;
}

// Wall time of one pellar-ctl run to its end, in seconds; the exit code and
// standard output through the pointers.
double timedCtl(const QStringList &arguments, int &exitCode, QByteArray &output)
{
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before the start, so the process's own start-up is part of the time. It is in both the
    // apply and the inventory run, and so largely cancels out when they are subtracted.
    const auto start = Clock::now();
    startChecked(ctl, besideBenchmark("pellar-ctl"), arguments);
    if (!ctl.waitForFinished(APPLY_TIMEOUT_MS))
        throw std::runtime_error("pellar-ctl " + arguments.value(0).toStdString() + " did not end");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    exitCode = ctl.exitCode();
    output = ctl.readAllStandardOutput();
    return seconds;
}

// A plan that names every unit by its MAC (02-00 and its address, as the
// simulator gives them) with a host name of this round's.
QByteArray hostNamePlan(std::size_t units, int round)
{
    QByteArray plan = "mac,hostname\n";
    // Addresses begin at 2, hence unit + 1, split into two bytes of hexadecimal: unit 1 gives
    // 00-02, unit 255 gives 01-00. The upper-casing covers the whole row, so the name for round 0,
    // unit 1 is R0U1.
    for (std::size_t unit = 1; unit <= units; ++unit)
        plan += QStringLiteral("02-00-7F-00-%1-%2,r%3u%4\n")
                    .arg((unit + 1) >> 8, 2, 16, QLatin1Char('0'))
                    .arg((unit + 1) & 0xff, 2, 16, QLatin1Char('0'))
                    .arg(round)
                    .arg(unit)
                    .toUpper()
                    .toLatin1();
    return plan;
}

} // namespace

double applyFloorSecondsPerUnit()
{
    const auto query = std::chrono::duration<double>(core::UnitSession::QUERY_PAUSE).count();
    const auto setting = std::chrono::duration<double>(core::UnitSession::SETTING_PAUSE).count();
    // Two readings, before and after, of eight query pauses each, plus seven setting pauses: 16
    // query pauses and 7 setting pauses in all.
    return 2 * QUERIES_PER_READING * query + SETTING_MESSAGES * setting;
}

ApplyFigures measureCtlApply(std::size_t units, int rounds)
{
    // Declared before the simulator so that it is destroyed after it: the state file's folder must
    // outlast the process that uses it.
    QTemporaryDir folder;
    QProcess simulator;
    startSimulatedUnits(simulator, folder, units);
    const QString planPath = folder.filePath(QStringLiteral("plan.csv"));
    const QString wait = QString::number(INVENTORY_WAIT_S);

    ApplyFigures figures;
    for (int round = 0; round < rounds; ++round) {
        QFile plan(planPath);
        if (!plan.open(QIODevice::WriteOnly | QIODevice::Truncate) || plan.write(hostNamePlan(units, round)) < 0)
            throw std::runtime_error("cannot write the plan");
        // Closing flushes the plan to disk before pellar-ctl opens it.
        plan.close();
        int inventoryExit = -1, applyExit = -1;
        QByteArray inventoryOutput, applyOutput;
        const double inventory
            = timedCtl({QStringLiteral("inventory"), QStringLiteral("--wait"), wait}, inventoryExit, inventoryOutput);
        const double apply = timedCtl({QStringLiteral("apply"), planPath, QStringLiteral("--json"),
                                       QStringLiteral("--wait"), wait},
                                      applyExit, applyOutput);
        std::size_t applied = 0;
        for (const QJsonValue &row :
             QJsonDocument::fromJson(applyOutput).object().value(QStringLiteral("rows")).toArray())
            applied += row.toObject().value(QStringLiteral("result")).toString() == QLatin1String("applied") ? 1 : 0;
        // With 20 units, an apply of 32 s and an inventory of 2 s give 1.5 s per unit. The value
        // is kept for incomplete rounds too, so incompleteRounds must be read beside it.
        figures.secondsPerUnitEach.push_back((apply - inventory) / double(units));
        if (inventoryExit != 0 || applyExit != 0 || applied != units)
            ++figures.incompleteRounds;
    }
    endChecked(simulator);
    return figures;
}

double inventoryFloorSeconds()
{
    const auto pause = std::chrono::duration<double>(core::UnitSession::QUERY_PAUSE).count();
    // Eight queries have seven pauses between them.
    return INVENTORY_WAIT_S + (QUERIES_PER_READING - 1) * pause;
}

InventoryFigures measureCtlInventory(std::size_t units, int rounds)
{
    QTemporaryDir folder;
    QProcess simulator;
    startSimulatedUnits(simulator, folder, units);
    const ProcessSocket unitSocket(pid_t(simulator.processId()), core::UNIT_PORT);
    const auto unitDrops = [&] { return unitSocket.valid() ? socketMemory(unitSocket.descriptor()).drops : 0; };

    InventoryFigures figures;
    if (unitSocket.valid())
        figures.unitReceiveBuffer = socketMemory(unitSocket.descriptor()).receiveBuffer;
    for (int round = 0; round < rounds; ++round) {
        const std::uint64_t dropsBefore = unitDrops();
        const InventoryRound result = inventoryRound(units);
        // The socket's drop count runs on across rounds, so each round takes the difference. If
        // the simulator's socket could not be reached, both readings are 0 and so is the figure.
        figures.unitDropsEach.push_back(double(unitDrops() - dropsBefore));
        figures.retriesEach.push_back(result.retries);
        if (result.complete)
            figures.secondsEach.push_back(result.seconds);
        else
            ++figures.incompleteRounds;
    }
    endChecked(simulator);
    return figures;
}

DiscoverFigures measureCtlDiscover(std::size_t units, int rounds)
{
    QTemporaryDir folder;
    QProcess simulator;
    startSimulatedUnits(simulator, folder, units);

    DiscoverFigures figures;
    for (int round = 0; round < rounds; ++round) {
        figures.unitsPerSecondEach.push_back(discoverRound(units));
        if (figures.unitsPerSecondEach.back() == 0)
            ++figures.incompleteRounds;
    }
    endChecked(simulator);
    return figures;
}

// The order matters: bound, stopped, filled, continued, drained, ended. Only after the end is the
// summary on standard error read.
DrainRound drainCtlWatch(QueueFiller &filler)
{
    QProcess watch;
    watch.setStandardOutputFile(QProcess::nullDevice());
    startChecked(watch, besideBenchmark("pellar-ctl"), {QStringLiteral("watch"), QStringLiteral("--json")});
    const qint64 pid = watch.processId();
    std::unique_ptr<ProcessSocket> socket;
    const bool bound = waitFor(
        [&] {
            // The process binds its port some time after it starts, so each look tries afresh; the
            // one that succeeds is kept for filling and watching the queue.
            socket = std::make_unique<ProcessSocket>(pid_t(pid), core::LISTEN_PORT);
            return socket->valid();
        },
        START_TIMEOUT);
    if (!bound) {
        watch.kill();
        watch.waitForFinished();
        throw std::runtime_error("pellar-ctl watch did not bind the port");
    }

    ::kill(pid_t(pid), SIGSTOP);
    // The signal call returns before the process has necessarily stopped. Filling earlier would
    // let it read some datagrams while the queue is still being filled.
    if (!waitFor([&] { return stopped(pid); }, START_TIMEOUT))
        throw std::runtime_error("pellar-ctl watch did not stop");
    DrainRound round;
    round.queue = filler.fill(socket->descriptor());
    ::kill(pid_t(pid), SIGCONT);
    // An empty queue means the datagrams were read, not yet that they were shown; the message
    // count in the summary settles that.
    const bool drained = waitFor([&] { return socketMemory(socket->descriptor()).queuedBytes == 0; }, DRAIN_TIMEOUT);
    endChecked(watch);

    const QJsonObject summary = lastJsonLine(watch.readAllStandardError());
    const auto shown = std::size_t(summary.value(QStringLiteral("messages")).toDouble());
    const double handlingUs = summary.value(QStringLiteral("handling_us")).toDouble();
    // The fill ended with the one datagram the full queue dropped; the
    // round is complete when every datagram queued was shown.
    round.complete = drained && shown == round.queue.datagrams;
    // Set even for an incomplete round; rowsPerSecond() gives 0 for those. inOrder keeps its
    // default, as order is not checked here.
    round.seconds = handlingUs / 1e6;
    return round;
}

} // namespace bench
