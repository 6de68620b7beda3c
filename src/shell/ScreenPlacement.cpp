/*
 * Moves a window without resizing it, and leaves it where it is when it has no screen.
 */
#include "ScreenPlacement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace shell {

void centreOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (!screen)
        return;
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
}

} // namespace shell
