#pragma once
// Text from outside as a window writes about it (a note, a notice, a box, a
// preview's changes): its control and invisible characters and the
// backslash as the escapes pellar-ctl writes on a terminal, so that nothing
// in it breaks a line, hides, reorders or looks like another text. The
// values themselves (a host name in its cell or its editor) show as they
// are.

#include <QString>

#include <string_view>

namespace ui {

QString escapedText(std::string_view utf8);
QString escapedText(const QString &text);

} // namespace ui
