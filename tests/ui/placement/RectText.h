#pragma once
// A window's outer rectangle as the placement store writes "NormPos":
// left,top,right,bottom, right and bottom one past the last pixel.

#include <QRect>
#include <QString>

inline QString rectText(const QRect &outer)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.x() + outer.width())
        .arg(outer.y() + outer.height());
}
