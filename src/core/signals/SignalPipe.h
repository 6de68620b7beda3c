#pragma once
// Signals that end a run (SIGINT, SIGTERM, SIGHUP) as events: the handler only
// hands the signal's number on, and the event loop takes it there and calls
// back, so that a run ends cleanly, between two datagrams, never inside one.
// pellar-ctl's watch and the program both end this way.
//
// On POSIX the handler writes the number into a pipe that the event loop
// watches. Windows has no such signals from outside: the console's events
// come to a handler on a thread of their own, as SIGINT (Ctrl+C, Ctrl+Break)
// and SIGTERM (the console closed, the user logging off, the system shutting
// down), for those of them asked for.

#include <functional>
#include <memory>
#include <vector>

namespace core {

class SignalPipe final
{
public:
    // One at a time: the handler finds the pipe in a static.
    SignalPipe(std::vector<int> signals, std::function<void(int signal)> onSignal);
    // Gives the signals back their default handling.
    ~SignalPipe();
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

private:
    // The way from the handler to the event loop, the system's own.
    struct Route;

    std::vector<int> m_signals;
    std::function<void(int)> m_onSignal;
    std::unique_ptr<Route> m_route;
};

// The signals that end a program from outside, as closing it does: SIGTERM,
// SIGINT and SIGHUP on POSIX (a shutdown, kill, a service manager, a closed
// terminal); SIGTERM and SIGINT on Windows, the console's events.
std::vector<int> shutdownSignals();

} // namespace core
