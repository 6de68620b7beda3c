// Start-up: --help and --version, answered before anything else is made;
// then the application, the program's start (the listening port is bound
// there), the report of dropped datagrams on standard error, and the event
// loop. A failure during the start ends it with the runtime's box.

#include "app/WindowIcon.h"
#include "core/net/DropReport.h"
#include "core/net/DroppedDatagrams.h"
#include "core/session/UnitSession.h"
#include "ui/CommandLine.h"
#include "ui/ErrorBox.h"
#include "ui/MainWindow.h"
#include "ui/ProgramStart.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const auto reply = ui::commandLineReply(ui::commandLineArguments(argc, argv))) {
        std::fputs(reply->toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(PELLAR_APP_ID));
    QGuiApplication::setWindowIcon(app::windowIcon());

    ui::RunningProgram program;
    try {
        program = ui::startProgram();
    } catch (const std::exception &error) {
        ui::showStartupErrorBox(error);
        return 1;
    }
    if (program.rejected)
        return 0;

    const core::DropReport dropReport(
        [&program] { return core::droppedDatagramTotal(program.session->listeningEndpoint()); });
    program.mainWindow->show();
    return app.exec();
}
