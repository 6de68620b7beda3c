// The floor for start-up time: a Qt Widgets program that only shows an empty
// window, built with the program's flags and reporting its first paint the
// program's way. With --text the window shows one line of text in the default
// font, so that the cost of the fonts shows beside it.

#include "ui/shell/FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        new QLabel(QStringLiteral("Broadcast for units"), &window);
    ui::reportFirstPaintIfAsked(window);
    window.show();
    return app.exec();
}
