#pragma once
// A tooltip shows text that looks like markup as markup: a tag at the start
// of a line is taken as rich text. Text from outside (an interface name) is
// shown as it is written.

#include <QString>

namespace ui {

QString plainToolTip(const QString &text);

} // namespace ui
