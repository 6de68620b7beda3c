#include "DrainBench.h"

#include "BareReceivers.h"
#include "BenchWindows.h"
#include "FinishLine.h"
#include "NumberedAnswers.h"
#include "ReceiveBufferSize.h"
#include "ReceiveGate.h"

#include "core/net/DatagramSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// A drain that takes longer than this has lost datagrams; the round is void.
constexpr std::chrono::milliseconds DRAIN_TIMEOUT{3000};
// How often the UI thread wakes while it waits for the rows of a drain.
constexpr std::chrono::milliseconds TICK{10};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Lets the UI thread take and log everything the listener queued.
bool logEverything(BenchWindows &windows, std::size_t rows)
{
    QTimer ticker;
    ticker.start(TICK);
    const auto deadline = Clock::now() + DRAIN_TIMEOUT;
    while (windows.loggedRows() < rows && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return windows.loggedRows() == rows;
}

} // namespace

DrainRound drainListener(BenchWindows &windows, ReceiveGate &gate, FinishLine &finish, QueueFiller &filler)
{
    windows.mainWindow.clearLog();
    QCoreApplication::processEvents();
    core::ListeningEndpoint &listener = windows.session.listeningEndpoint();
    const int fd = findSocketBoundTo(core::LISTEN_PORT);
    if (fd < 0)
        throw std::runtime_error("the listening endpoint holds no socket");

    DrainRound round;
    round.queue = filler.fill(fd);
    finish.reset(round.queue.datagrams);
    const auto start = Clock::now();
    gate.open();
    const auto end = finish.waitEnd(DRAIN_TIMEOUT);
    gate.close();
    if (end && listener.heldCount() != round.queue.datagrams)
        throw std::runtime_error("the listener's queue does not hold what it read");

    round.complete = end && logEverything(windows, round.queue.datagrams);
    round.seconds = end ? secondsBetween(start, *end) : 0;
    OrderCheck order;
    for (std::size_t row = 0; row < windows.loggedRows(); ++row)
        order.see(windows.session.eventLog().at(row).message);
    round.inOrder = order.inOrder();
    return round;
}

DrainRound drainBare(BareLoop loop, ReceiveGate &gate, FinishLine &finish, QueueFiller &filler)
{
    // Bound and sized as the listener's source does it.
    core::DatagramSocket socket;
    socket.bindAny(core::LISTEN_PORT);
    socket.requestReceiveBuffer(core::RECEIVE_BUFFER_REQUEST);

    std::size_t target = 0; // set before the gate opens, read after
    std::thread receiver([&] {
        gate.waitOpen();
        finish.add(loop == BareLoop::OneByOne ? receiveOneByOne(socket.descriptor(), target)
                                              : receiveInBatches(socket.descriptor(), target));
        finish.pass();
    });

    DrainRound round;
    try {
        round.queue = filler.fill(socket.descriptor());
    } catch (...) {
        gate.open(); // with nothing to receive, the receiver ends at once
        receiver.join();
        gate.close();
        throw;
    }
    target = round.queue.datagrams;
    finish.reset(target);
    const auto start = Clock::now();
    gate.open();
    const auto end = finish.waitEnd(DRAIN_TIMEOUT);
    gate.close();
    if (!end)
        ::shutdown(socket.descriptor(), SHUT_RD); // ends a receive that waits for what never comes
    receiver.join();

    round.complete = end.has_value();
    round.seconds = end ? secondsBetween(start, *end) : 0;
    return round;
}

} // namespace bench
