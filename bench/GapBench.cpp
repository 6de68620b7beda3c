#include "GapBench.h"

#include "BenchWindows.h"
#include "GapWatch.h"
#include "NumberedAnswers.h"

#include "core/net/DatagramQueue.h"

#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Datagrams sent and not yet logged; at most half the queue's bound.
constexpr std::size_t MOST_UNLOGGED = core::DatagramQueue::DEFAULT_RECORD_LIMIT / 2;
// How long the sender rests while that many wait.
constexpr std::chrono::microseconds SENDER_REST{200};
// Distinct answers the sender cycles through, made before it starts.
constexpr std::size_t ANSWER_VARIANTS = 1000;
constexpr std::chrono::seconds TIMEOUT{120};

// Sends `datagrams` answers to the listening port on a thread of its own,
// never more than MOST_UNLOGGED ahead of the rows `logged` reports.
class PacedSender
{
public:
    PacedSender(std::size_t datagrams, const std::atomic<std::size_t> &logged)
        : m_answers(numberedAnswers(ANSWER_VARIANTS))
        , m_thread([this, datagrams, &logged] { send(datagrams, logged); })
    {
    }
    ~PacedSender()
    {
        m_stop = true;
        m_thread.join();
    }
    bool finished() const { return m_finished; }

private:
    void send(std::size_t datagrams, const std::atomic<std::size_t> &logged)
    {
        const core::Endpoint listener{htonl(INADDR_LOOPBACK), core::LISTEN_PORT};
        for (std::size_t sent = 0; sent < datagrams && !m_stop; ++sent) {
            while (sent - logged.load() >= MOST_UNLOGGED && !m_stop)
                std::this_thread::sleep_for(SENDER_REST);
            m_socket.sendTo(listener, m_answers[sent % m_answers.size()]);
        }
        m_finished = true;
    }

    const std::vector<core::Bytes> m_answers;
    core::DatagramSocket m_socket;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // last: it starts once everything it uses exists
};

} // namespace

GapFigures measureLogGaps(std::size_t datagrams)
{
    BenchWindows windows;
    core::ListeningEndpoint &listener = windows.session.listeningEndpoint();
    const auto lost = [&] { return listener.droppedCount() + std::size_t(listener.socketDropCount().value_or(0)); };

    GapFigures figures;
    // The rows logged, as the UI thread last published them for the sender.
    std::atomic<std::size_t> logged{0};
    const auto start = Clock::now();
    auto sender = std::make_unique<PacedSender>(datagrams, logged);
    const GapWatch watch = runWatchingGaps(
        [&] {
            figures.maxHeld = std::max(figures.maxHeld, listener.heldCount());
            logged = windows.loggedRows();
            return sender->finished() && windows.loggedRows() + lost() >= datagrams;
        },
        TIMEOUT, start);
    const auto end = Clock::now();
    sender.reset();
    figures.maxGapMs = watch.maxGapMs;

    figures.logged = windows.loggedRows();
    figures.lost = lost();
    figures.rowsPerSecond = double(figures.logged) / std::chrono::duration<double>(end - start).count();
    if (figures.logged + figures.lost < datagrams)
        throw std::runtime_error("the rows of the gap measurement did not all arrive in time");
    return figures;
}

} // namespace bench
