#include "core/signals/SignalPipe.h"

#include <QObject>

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <mutex>

namespace core {
namespace {

// When the console closes, the system ends the process as soon as the
// handler returns, and at the latest after about five seconds: the handler
// waits, so that the run ends as the signal has it (a watch prints its
// count) and the process with it.
constexpr DWORD CLOSING_GRACE_MS = 5000;

struct Receiver {
    QObject *context = nullptr;
    const std::vector<int> *signals = nullptr;
    const std::function<void(int)> *onSignal = nullptr;
};

// The one SignalPipe standing, for the handler, which runs on a thread the
// system makes for each event.
std::mutex receiverLock;
Receiver receiver;

int signalOf(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return SIGINT;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return SIGTERM;
    default: return 0;
    }
}

BOOL WINAPI handleConsoleEvent(DWORD event)
{
    const int signal = signalOf(event);
    {
        const std::lock_guard<std::mutex> lock(receiverLock);
        if (!receiver.context || signal == 0
            || std::find(receiver.signals->begin(), receiver.signals->end(), signal) == receiver.signals->end())
            return FALSE;
        const std::function<void(int)> onSignal = *receiver.onSignal;
        QMetaObject::invokeMethod(
            receiver.context, [onSignal, signal] { onSignal(signal); }, Qt::QueuedConnection);
    }
    if (signal == SIGTERM)
        ::Sleep(CLOSING_GRACE_MS);
    return TRUE;
}

} // namespace

struct SignalPipe::Route {
    // Where the callback runs: the thread that made the pipe, in its event
    // loop.
    QObject context;
};

SignalPipe::SignalPipe(std::vector<int> signals, std::function<void(int)> onSignal)
    : m_signals(std::move(signals))
    , m_onSignal(std::move(onSignal))
    , m_route(std::make_unique<Route>())
{
    {
        const std::lock_guard<std::mutex> lock(receiverLock);
        receiver = {&m_route->context, &m_signals, &m_onSignal};
    }
    ::SetConsoleCtrlHandler(&handleConsoleEvent, TRUE);
}

SignalPipe::~SignalPipe()
{
    ::SetConsoleCtrlHandler(&handleConsoleEvent, FALSE);
    const std::lock_guard<std::mutex> lock(receiverLock);
    receiver = {};
}

std::vector<int> shutdownSignals()
{
    return {SIGTERM, SIGINT};
}

} // namespace core
