#pragma once
// SIGTERM, SIGINT and SIGHUP (a shutdown, kill, a service manager, a closed
// terminal; on Windows the console's events, core::shutdownSignals()) end
// the program as closing its main window does: the placement is
// saved, the instance leaves the list and the program ends with 0. A modal
// dialog runs an event loop of its own, so it is rejected first, and the main
// window is closed only once that loop has ended, each step queued. The
// signals are taken over before the start binds the port, so a signal during
// the start closes the window as soon as it shows.

#include "core/signals/SignalPipe.h"

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace ui {

class ShutdownSignals final : public QObject
{
    Q_OBJECT

public:
    // One at a time (the signals' handler is the process's).
    ShutdownSignals();

    // The window that a signal closes, once the start has made it.
    void setMainWindow(QWidget &mainWindow);

    // What a signal starts, for the tests to reach without one.
    void closeGently();

private:
    void closeNextWindow();

    QPointer<QWidget> m_mainWindow;
    QPointer<QDialog> m_lastRejected;
    bool m_closeWhenSet = false;
    core::SignalPipe m_pipe;
};

} // namespace ui
