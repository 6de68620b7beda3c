// The floor for start-up time: a Qt Widgets program that only shows an empty
// window, built with the program's flags and reporting its first paint the
// program's way.

#include "ui/FirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    ui::reportFirstPaintIfAsked(window);
    window.show();
    return app.exec();
}
