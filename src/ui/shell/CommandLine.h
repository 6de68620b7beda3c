#pragma once
// The program's own options, --help and --version. They are read before the
// application object exists, so that they need no display, open no window
// and bind no port. Every other argument, Qt's own (-platform, -style, ...)
// included, is left for the application object as it always was.

#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

// The arguments as the program was given them, the program's name first.
QStringList commandLineArguments(int argc, const char *const *argv);

// The text --help or --version asks for, to be printed before the program
// ends with exit code 0; nothing when the program is to run.
std::optional<QString> commandLineReply(const QStringList &arguments);

} // namespace ui
