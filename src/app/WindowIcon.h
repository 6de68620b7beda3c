#pragma once

// The program's window icon, from the PNG renders that the program target
// compiles in under PELLAR_WINDOW_ICON_DIR (cmake/Desktop.cmake). Every size
// found there goes in, so a new render needs no change here.

#include <QDir>
#include <QDirIterator>
#include <QIcon>

namespace app {

inline QIcon windowIcon()
{
    QIcon icon;
    QDirIterator renders(QStringLiteral(PELLAR_WINDOW_ICON_DIR), {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (renders.hasNext())
        icon.addFile(renders.next());
    return icon;
}

} // namespace app
