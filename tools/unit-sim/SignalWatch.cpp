/*
 * Blocks SIGTERM and SIGINT and opens a non-blocking signalfd that reports them instead; take()
 * reads one record and names its signal.
 */
#include "SignalWatch.h"

#include <signal.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <system_error>

namespace unitsim {

namespace {

sigset_t watchedSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

int openSignalFd()
{
    const sigset_t signals = watchedSignals();
    // Blocking comes first: an unblocked signal would take its default action and end the process
    // rather than wait to be read.
    if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot block SIGTERM and SIGINT");
    return ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

SignalWatch::SignalWatch()
    : m_signals(openSignalFd())
{
    if (!m_signals.valid())
        throw std::system_error(errno, std::generic_category(), "cannot open a signalfd");
}

const char *SignalWatch::take()
{
    signalfd_siginfo info{};
    // Without a whole record the caller still gets words for its log line.
    if (::read(fd(), &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return "a signal";
    return info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM";
}

} // namespace unitsim
