#include "DrainBench.h"

#include "BareReceivers.h"
#include "BenchWindows.h"
#include "NumberedAnswers.h"
#include "ReceiveBufferSize.h"
#include "ReceiveGate.h"

#include "core/net/DatagramSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// A drain that takes longer than this has lost datagrams; the round is void.
constexpr std::chrono::milliseconds DRAIN_TIMEOUT{3000};
// How often the benchmark looks whether a drain is done: often enough that
// the look adds little to a drain of milliseconds, seldom enough that it does
// not take the receiver's core.
constexpr std::chrono::microseconds LOOK_INTERVAL{20};
// How often the UI thread wakes while it waits for the rows of a drain.
constexpr std::chrono::milliseconds TICK{10};

// When count() first reached target, or nothing after DRAIN_TIMEOUT.
template<typename Count> std::optional<Clock::time_point> whenReached(Count count, std::size_t target)
{
    const auto deadline = Clock::now() + DRAIN_TIMEOUT;
    while (count() < target) {
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(LOOK_INTERVAL);
    }
    return Clock::now();
}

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

DrainRound drainListener(BenchWindows &windows, ReceiveGate &gate, QueueFiller &filler)
{
    windows.mainWindow.clearLog();
    QCoreApplication::processEvents();
    core::ListeningEndpoint &listener = windows.session.listeningEndpoint();
    const int fd = findSocketBoundTo(core::LISTEN_PORT);
    if (fd < 0)
        throw std::runtime_error("the listening endpoint holds no socket");

    DrainRound round;
    round.queue = filler.fill(fd);
    const auto start = Clock::now();
    gate.open();
    const auto end = whenReached([&] { return listener.heldCount(); }, round.queue.datagrams);
    gate.close();

    round.complete = end && logEverything(windows, round.queue.datagrams);
    round.seconds = end ? secondsBetween(start, *end) : 0;
    OrderCheck order;
    for (std::size_t row = 0; row < windows.loggedRows(); ++row)
        order.see(windows.session.eventLog().at(row).message);
    round.inOrder = order.inOrder();
    return round;
}

DrainRound drainBare(BareLoop loop, ReceiveGate &gate, QueueFiller &filler)
{
    // Bound and sized as the listener's source does it.
    core::DatagramSocket socket;
    socket.bindAny(core::LISTEN_PORT);
    socket.requestReceiveBuffer(core::RECEIVE_BUFFER_REQUEST);

    std::size_t target = 0; // set before the gate opens, read after
    std::atomic<std::size_t> received{0};
    std::thread receiver([&] {
        gate.waitOpen();
        if (loop == BareLoop::OneByOne)
            receiveOneByOne(socket.descriptor(), target, received);
        else
            receiveInBatches(socket.descriptor(), target, received);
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
    const auto start = Clock::now();
    gate.open();
    const auto end = whenReached([&] { return received.load(std::memory_order_relaxed); }, target);
    gate.close();
    if (!end)
        ::shutdown(socket.descriptor(), SHUT_RD); // ends a receive that waits for what never comes
    receiver.join();

    round.complete = end.has_value();
    round.seconds = end ? secondsBetween(start, *end) : 0;
    return round;
}

} // namespace bench
