/*
 * Clears only the minimized flag before showing, so a maximized window comes back maximized.
 */
#include "ui/shell/WindowActivation.h"

#include <QWidget>

namespace ui {

void bringToFront(QWidget &window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace ui
