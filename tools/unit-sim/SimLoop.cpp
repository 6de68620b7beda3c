#include "SimLoop.h"

#include "SimAddress.h"
#include "StateFile.h"

#include <poll.h>

#include <cerrno>
#include <system_error>

namespace unitsim {

namespace {

// Datagrams taken one after another before the loop looks at the signals and
// the clock again, and before their lines are written out.
inline constexpr std::size_t DATAGRAMS_PER_WAKE = 64;

} // namespace

SimLoop::SimLoop(UnitSet &units, UnitSocket &socket, SignalWatch &signals, TrafficLog &log, std::string stateFile,
                 bool answerBroadcast)
    : m_units(units)
    , m_socket(socket)
    , m_signals(signals)
    , m_log(log)
    , m_stateFile(std::move(stateFile))
    , m_answerBroadcast(answerBroadcast)
{
}

void SimLoop::run(std::optional<std::chrono::milliseconds> duration)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + duration.value_or(std::chrono::milliseconds{0});
    for (;;) {
        int timeout = -1;
        if (duration) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                m_log.info("the run's duration is over");
                return;
            }
            timeout = static_cast<int>(left.count());
        }
        pollfd watched[] = {{m_signals.fd(), POLLIN, 0}, {m_socket.fd(), POLLIN, 0}};
        if (::poll(watched, 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll failed");
        }
        if (watched[0].revents & POLLIN) {
            m_log.info(std::string("stopping on ") + m_signals.take());
            return;
        }
        if (watched[1].revents & POLLIN) {
            for (std::size_t taken = 0; taken < DATAGRAMS_PER_WAKE; ++taken) {
                const auto datagram = m_socket.receive();
                if (!datagram)
                    break;
                handle(*datagram);
            }
            m_log.flush();
        }
    }
}

void SimLoop::handle(const Datagram &datagram)
{
    const Outcome outcome = m_units.handle(datagram);
    m_log.received(datagram, outcome, m_units);
    if (outcome.stateChanged)
        saveState();
    const Octets answerTo = m_answerBroadcast ? LIMITED_BROADCAST : datagram.sender;
    for (const Answer &answer : outcome.answers) {
        const SimUnit &unit = m_units.units()[answer.unit];
        try {
            m_socket.send(unit.address, answerTo, ANSWER_PORT, answer.data);
            m_log.sent(unit, answerTo, ANSWER_PORT, answer.data);
        } catch (const std::exception &error) {
            m_log.note(std::string("not sent: ") + error.what());
        }
    }
}

void SimLoop::saveState()
{
    if (m_stateFile.empty())
        return;
    try {
        writeStateFile(m_stateFile, m_units.units());
    } catch (const std::exception &error) {
        m_log.note(error.what());
    }
}

} // namespace unitsim
