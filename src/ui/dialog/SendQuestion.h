#pragma once
// A question before something is sent that cannot be taken back: a modal box
// under the application's title, as the error boxes have, with Yes and No,
// No the default, so that Enter or Space sends nothing.

#include <QString>

class QWidget;

namespace ui {

// True when Yes was pressed.
bool askBeforeSending(QWidget *parent, const QString &question);

} // namespace ui
