// Start-up: --help and --version, answered before anything else is made;
// then the application, the program's start (the listening port is bound
// there), the report of dropped datagrams on standard error, the signals that
// close the window, and the event loop. A failure during the start ends it
// with the runtime's box.

#include "app/WindowIcon.h"
#include "core/net/DropReport.h"
#include "core/net/DroppedDatagrams.h"
#include "core/session/UnitSession.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/ErrorBox.h"
#include "ui/shell/FirstPaint.h"
#include "ui/shell/ProgramStart.h"
#include "ui/shell/ShutdownSignals.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

constexpr std::chrono::milliseconds LATEST_ICON{500};

} // namespace

int main(int argc, char *argv[])
{
    if (const auto reply = ui::commandLineReply(ui::commandLineArguments(argc, argv))) {
        std::fputs(reply->toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(PELLAR_APP_ID));

    ui::RunningProgram program;
    std::optional<ui::ShutdownSignals> shutdownSignals;
    try {
        shutdownSignals.emplace();
        program = ui::startProgram();
        if (program.rejected)
            return 0;
        shutdownSignals->setMainWindow(*program.mainWindow);
    } catch (const std::exception &error) {
        QGuiApplication::setWindowIcon(app::windowIcon());
        ui::showStartupErrorBox(error);
        return 1;
    }

    const core::DropReport dropReport(
        [&program] { return core::droppedDatagramTotal(program.session->listeningEndpoint()); });

    // Decoding every render of the icon took a tenth of the start: it waits
    // until the window has been painted, or a moment for a window that
    // starts minimized and is not painted. The moment counts from the
    // event loop's start: counted from here, a start slower than it (a busy
    // machine) decoded the icon before the window's first paint.
    const auto setIcon = [] {
        if (QGuiApplication::windowIcon().isNull())
            QGuiApplication::setWindowIcon(app::windowIcon());
    };
    ui::afterFirstPaint(*program.mainWindow, setIcon);
    QTimer::singleShot(0, &app, [&app, setIcon] { QTimer::singleShot(LATEST_ICON, &app, setIcon); });
    ui::reportFirstPaintIfAsked(*program.mainWindow);
    program.mainWindow->show();
    return app.exec();
}
