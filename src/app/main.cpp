// Start-up: the application, the program's start (the listening port is bound
// there), and the event loop. A failure during the start ends it with the
// runtime's box.

#include "app/WindowIcon.h"
#include "ui/ErrorBox.h"
#include "ui/FirstPaintReport.h"
#include "ui/MainWindow.h"
#include "ui/ProgramStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(PELLAR_APP_ID));

    ui::RunningProgram program;
    try {
        program = ui::startProgram();
    } catch (const std::exception &error) {
        QGuiApplication::setWindowIcon(app::windowIcon());
        ui::showStartupErrorBox(error);
        return 1;
    }
    if (program.rejected)
        return 0;

    ui::reportFirstPaintIfAsked(*program.mainWindow);
    program.mainWindow->show();
    // Decoding every render of the icon took as long as a tenth of the start:
    // it waits behind the first paint, and the icon follows the window a
    // moment later.
    QMetaObject::invokeMethod(
        &app, [] { QGuiApplication::setWindowIcon(app::windowIcon()); }, Qt::QueuedConnection);
    return app.exec();
}
