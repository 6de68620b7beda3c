#pragma once
// Signals that end a run (SIGINT, SIGTERM, SIGHUP) as events: the handler only
// writes the signal's number into a pipe, and the event loop reads it there
// and calls back, so that a run ends cleanly, between two datagrams, never
// inside one. pellar-ctl's watch and the program both end this way.

#include <QSocketNotifier>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace core {

class SignalPipe final
{
public:
    // One at a time: the handler finds the pipe in a static.
    SignalPipe(std::initializer_list<int> signals, std::function<void(int signal)> onSignal);
    // Gives the signals back their default handling.
    ~SignalPipe();
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

private:
    static void handle(int signal);
    void readSignals();

    std::vector<int> m_signals;
    std::function<void(int)> m_onSignal;
    int m_readEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace core
