/*
 * Sends a numbered burst from a second thread and counts how much of it arrives, through a bare
 * socket loop or through the program's event log. In both cases the receiving socket is ready
 * before the sender starts, a BurstWatch is told the running count, and the loop runs until the
 * watch declares the burst over. The watch then joins the sender and turns its counts and times
 * into a BurstResult.
 */
#include "BurstBench.h"

#include "BenchWindows.h"
#include "BurstSender.h"
#include "NumberedAnswers.h"
#include "core/message/UnitMessage.h"
#include "core/net/DatagramSocket.h"
#include "core/net/ListeningEndpoint.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace bench {
namespace {

// Once the sender is done, this long without a new datagram ends the burst:
// whatever has not arrived by then was dropped by the kernel.
constexpr std::chrono::milliseconds QUIET{200};
// How often the waiting side looks at the clock while nothing arrives.
constexpr std::chrono::milliseconds TICK{10};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Tracks progress of a burst and decides when it is over.
class BurstWatch
{
public:
    explicit BurstWatch(std::size_t datagrams)
        : m_datagrams(datagrams)
    {
    }

    void progressed(std::size_t handled, Clock::time_point at)
    {
        // Only growth moves the times: a wake that finds the same count must not prolong the quiet
        // period or the drain.
        if (handled > m_handled) {
            m_handled = handled;
            m_lastAt = at;
            m_quietFrom = at;
        }
    }

    bool over(const BurstSender &sender)
    {
        if (m_handled >= m_datagrams)
            return true;
        if (!sender.finished())
            return false;
        const auto now = Clock::now();
        if (!m_senderDoneSeen) {
            m_senderDoneSeen = true;
            // The quiet period starts no earlier than the first look that finds the sender done:
            // with the last datagram at 50 ms and that look at 300 ms, the burst ends at 500 ms,
            // not at once.
            m_quietFrom = std::max(m_quietFrom, now);
        }
        return now - m_quietFrom >= QUIET;
    }

    BurstResult result(BurstSender &sender, int receiveBuffer, bool inOrder) const
    {
        // The start time and refusal count are plain members written by the sending thread, so
        // they may be read only after the join.
        sender.join();
        if (sender.refused())
            std::fprintf(stderr, "pellar-bench: the sender's system refused %zu datagrams\n", sender.refused());
        BurstResult result;
        result.handled = m_handled;
        // With nothing handled m_lastAt is still the clock's epoch, and a difference would mean
        // nothing.
        result.drainMs = m_handled ? millisecondsBetween(sender.startedAt(), m_lastAt) : 0;
        result.receiveBuffer = receiveBuffer;
        result.inOrder = inOrder;
        return result;
    }

private:
    const std::size_t m_datagrams;
    std::size_t m_handled = 0;
    Clock::time_point m_lastAt{};
    Clock::time_point m_quietFrom{};
    bool m_senderDoneSeen = false;
};

} // namespace

BurstResult receiveBareBurst(std::size_t datagrams, BufferChoice choice)
{
    core::DatagramSocket socket;
    socket.bindAny(core::LISTEN_PORT);
    const int receiveBuffer = applyReceiveBuffer(socket.descriptor(), choice);

    BurstSender sender(datagrams);
    BurstWatch watch(datagrams);
    std::vector<std::uint8_t> buffer(core::DEFAULT_BUFFER_SIZE);
    std::size_t received = 0;
    OrderCheck order;
    sender.start();
    while (!watch.over(sender)) {
        pollfd ready{socket.descriptor(), POLLIN, 0};
        // A timeout goes back to over(), which must be asked again for the quiet period to run
        // out.
        if (::poll(&ready, 1, int(TICK.count())) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t size = ::recvfrom(socket.descriptor(), buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr *>(&from), &length);
        if (size < 0)
            continue;
        const auto at = Clock::now();
        // substr throws out_of_range if the datagram is shorter than HEAD_SIZE; at exactly that
        // size the name is empty.
        const auto name = std::string_view(reinterpret_cast<const char *>(buffer.data()), std::size_t(size))
                              .substr(core::HEAD_SIZE);
        order.see(name);
        watch.progressed(++received, at);
    }
    return watch.result(sender, receiveBuffer, order.inOrder());
}

BurstResult logBurst(BenchWindows &windows, std::size_t datagrams, BufferChoice choice)
{
    windows.mainWindow.clearLog();
    QCoreApplication::processEvents();
    const int fd = findSocketBoundTo(core::LISTEN_PORT);
    if (fd < 0)
        throw std::runtime_error("the listening endpoint holds no socket");
    const int receiveBuffer = applyReceiveBuffer(fd, choice);

    // Wakes the loop below while nothing arrives, so that it sees the quiet.
    QTimer ticker;
    ticker.start(TICK);
    BurstSender sender(datagrams);
    BurstWatch watch(datagrams);
    sender.start();
    while (!watch.over(sender)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Rows logged in one pass of the event loop share one time, taken after that pass.
        watch.progressed(windows.loggedRows(), Clock::now());
    }

    // Checked after the timed loop, so that reading the log back does not slow the drain.
    OrderCheck order;
    for (std::size_t row = 0; row < windows.loggedRows(); ++row)
        order.see(windows.session.eventLog().at(row).message);
    return watch.result(sender, receiveBuffer, order.inOrder());
}

} // namespace bench
