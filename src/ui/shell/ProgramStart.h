#pragma once
// A start of the program up to its first show, in the order that matters:
// register with the other instances, bind the listening port, make the
// windows, and only then, unless an earlier instance runs, let received
// datagrams through. The program, the tests, the benchmark, the flood program
// and the fuzz target all start this way.

#include "core/net/ListeningEndpoint.h"
#include "core/session/SessionKeeping.h"

#include <memory>

namespace core {
class SingleInstanceGuard;
class UnitSession;
} // namespace core

namespace ui {

class MainWindow;

struct RunningProgram {
    RunningProgram();
    RunningProgram(RunningProgram &&) noexcept;
    RunningProgram &operator=(RunningProgram &&) noexcept;
    ~RunningProgram();

    // Destroyed in reverse: the window (which saves its placement) first,
    // then the session (the port is let go), then the guard (this process
    // leaves the instance list).
    std::unique_ptr<core::SingleInstanceGuard> instanceGuard;
    std::unique_ptr<core::UnitSession> session;
    std::unique_ptr<MainWindow> mainWindow;
    // An earlier instance runs: it was asked to the front, and this start
    // ends without showing a window.
    bool rejected = false;
};

// Raises the binding texts when the port is taken (the start then ends with
// the runtime's box). The main window is not shown yet. Tests lower the
// session's bounds through keeping.
RunningProgram startProgram(core::ListeningEndpoint::SourceFactory openSource = core::openBoundSource,
                            core::SessionKeeping keeping = {});

} // namespace ui
