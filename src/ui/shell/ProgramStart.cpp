#include "ui/shell/ProgramStart.h"

#include "core/instances/SingleInstanceGuard.h"
#include "core/session/UnitSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/shell/ErrorBox.h"
#include "ui/shell/WindowActivation.h"

namespace ui {

RunningProgram::RunningProgram() = default;
RunningProgram::RunningProgram(RunningProgram &&) noexcept = default;
RunningProgram &RunningProgram::operator=(RunningProgram &&other) noexcept
{
    // What is held goes in the destructor's order: the window (and with it
    // the dialog, which still speaks to the session) before the session.
    mainWindow.reset();
    session.reset();
    instanceGuard.reset();
    instanceGuard = std::move(other.instanceGuard);
    session = std::move(other.session);
    mainWindow = std::move(other.mainWindow);
    rejected = other.rejected;
    return *this;
}

RunningProgram::~RunningProgram() = default;

RunningProgram startProgram(core::ListeningEndpoint::SourceFactory openSource, core::SessionKeeping keeping)
{
    RunningProgram program;
    // Registered before the port is bound: a start that fails at the binding
    // has still been seen by the running instances.
    program.instanceGuard = std::make_unique<core::SingleInstanceGuard>();
    program.session = std::make_unique<core::UnitSession>(std::move(openSource), keeping);
    program.mainWindow = std::make_unique<MainWindow>(*program.session);
    MainWindow *window = program.mainWindow.get();
    QObject::connect(program.instanceGuard.get(), &core::SingleInstanceGuard::activationRequested, window, [window] {
        runHandler([window] {
            qInfo("%s: another start asked for this window", qPrintable(applicationTitle()));
            bringToFront(*window);
        });
    });
    if (program.instanceGuard->check() == core::InstanceCheck::Rejected) {
        program.rejected = true;
        return program;
    }
    program.session->openDeliveries();
    return program;
}

} // namespace ui
