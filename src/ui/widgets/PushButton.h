#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

namespace ui {

// A push button of the windows' design: named, placed, and with neither a
// default nor a cancel role, so that Enter and Escape never press it.
inline QPushButton *makePushButton(QWidget *parent, const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace ui
