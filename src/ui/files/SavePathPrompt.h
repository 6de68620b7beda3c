#pragma once
// Where the user asks for a file to be saved. The default is the standard
// save dialog; tests install their own asker to answer without a dialog.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// The chosen path, or an empty one when the user cancelled.
using SavePathAsker = std::function<QString(QWidget *parent, const QString &title, const QString &suggestedPath,
                                            const QString &filter)>;
void setSavePathAsker(SavePathAsker asker); // empty: back to the default

QString askSavePath(QWidget *parent, const QString &title, const QString &suggestedPath, const QString &filter);

} // namespace ui
