#pragma once
// The program as a start makes it, its main window shown on the offscreen
// platform. The session binds the listening port, so only one may exist at a
// time.

#include "core/session/UnitSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/shell/ProgramStart.h"

#include <QCoreApplication>

namespace bench {

struct BenchWindows {
    explicit BenchWindows(core::ListeningEndpoint::SourceFactory openSource = core::openBoundSource)
        : program(ui::startProgram(std::move(openSource)))
        , session(*program.session)
        , mainWindow(*program.mainWindow)
    {
        mainWindow.show();
        QCoreApplication::processEvents();
    }

    std::size_t loggedRows() const { return session.eventLog().size(); }

    ui::RunningProgram program;
    core::UnitSession &session;
    ui::MainWindow &mainWindow;
};

} // namespace bench
