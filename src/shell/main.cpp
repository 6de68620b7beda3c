// Start-up: the application, the main window with its components (the
// listening endpoint binds its port there), the hidden settings dialog, and
// the event loop. A failure while the main window is made ends the start.

#include "UnitEditDevice.h"
#include "UnitMain.h"
#include "shell/ErrorBox.h"
#include "shell/WindowIcon.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(PELLAR_APP_ID));
    QGuiApplication::setWindowIcon(shell::windowIcon());

    std::unique_ptr<TForm1> Form1;
    try {
        Form1 = std::make_unique<TForm1>();
    } catch (const std::exception &error) {
        shell::showStartupErrorBox(error);
        return 1;
    }
    if (Form1->instanceCheck() == shell::InstanceCheck::Rejected)
        return 0;

    auto *Form2 = new TForm2(*Form1, Form1.get());
    Form1->setEditDevice(Form2);
    Form1->openDeliveries();

    Form1->show();
    return app.exec();
}
