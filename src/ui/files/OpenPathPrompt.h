#pragma once
// Where the user picks a file to be read. The default is the standard open
// dialog; tests install their own asker to answer without a dialog.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// The chosen path, or an empty one when the user cancelled.
using OpenPathAsker = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
void setOpenPathAsker(OpenPathAsker asker); // empty: back to the default

QString askOpenPath(QWidget *parent, const QString &title, const QString &filter);

} // namespace ui
