/*
 * Moves signal numbers out of the signal handler through a pipe to a callback run by the Qt event
 * loop. The constructor has the pipe ready before it installs the handler, and the destructor
 * restores the default actions before it closes the pipe.
 */
#include "core/signals/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace core {
namespace {

volatile std::sig_atomic_t writeEnd = -1;

} // namespace

void SignalPipe::handle(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal that ends the run.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = savedErrno;
}

SignalPipe::SignalPipe(std::initializer_list<int> signals, std::function<void(int)> onSignal)
    : m_signals(signals)
    , m_onSignal(std::move(onSignal))
{
    int ends[2];
    // Non-blocking, so that a full pipe cannot stall the handler and an empty one ends the loop in
    // readSignals.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot make a pipe for signals");
    m_readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readSignals(); });
    struct sigaction action {};
    action.sa_handler = &SignalPipe::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : m_signals)
        ::sigaction(signal, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    for (const int signal : m_signals)
        std::signal(signal, SIG_DFL);
    m_notifier.reset();
    ::close(m_readEnd);
    ::close(writeEnd);
    writeEnd = -1;
}

void SignalPipe::readSignals()
{
    unsigned char number = 0;
    while (::read(m_readEnd, &number, 1) == 1)
        m_onSignal(number);
}

} // namespace core
