/*
 * A signal travels as one byte: the handler writes it to the pipe, and the notifier's callback
 * reads it in the event loop and passes it to m_onSignal. The static writeEnd is what the handler
 * shares with the one pipe standing. The constructor therefore opens the pipe before it installs
 * the handler, and the destructor takes the handler away before it closes the pipe.
 */
#include "core/signals/SignalPipe.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace core {
namespace {

volatile std::sig_atomic_t writeEnd = -1;

void handle(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that ends the run.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

struct SignalPipe::Route {
    int readEnd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

SignalPipe::SignalPipe(std::vector<int> signals, std::function<void(int)> onSignal)
    : m_signals(std::move(signals))
    , m_onSignal(std::move(onSignal))
    , m_route(std::make_unique<Route>())
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make a pipe for signals");
    m_route->readEnd = ends[0];
    writeEnd = ends[1];
    m_route->notifier = std::make_unique<QSocketNotifier>(m_route->readEnd, QSocketNotifier::Read);
    QObject::connect(m_route->notifier.get(), &QSocketNotifier::activated, [this] {
        unsigned char number = 0;
        // Empties the pipe; the non-blocking read then returns -1 instead of stalling the event
        // loop.
        while (::read(m_route->readEnd, &number, 1) == 1)
            m_onSignal(number);
    });
    struct sigaction action {};
    action.sa_handler = &handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : m_signals)
        ::sigaction(signal, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    // Comes first, so that no later signal writes to a closed descriptor.
    for (const int signal : m_signals)
        std::signal(signal, SIG_DFL);
    m_route->notifier.reset();
    ::close(m_route->readEnd);
    ::close(writeEnd);
    writeEnd = -1;
}

std::vector<int> shutdownSignals()
{
    return {SIGTERM, SIGINT, SIGHUP};
}

} // namespace core
