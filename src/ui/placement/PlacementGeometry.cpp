/*
 * Converts between outer rectangles measured from the work area's origin and Qt's client geometry
 * on the screen, and between show commands and window states. It also moves windows by their
 * frames. Nothing is kept between calls: frame margins and origin are passed in or asked for anew.
 * While the frame is unknown its margins are zero, so a placement made then has to be repeated
 * once it is known.
 */
#include "ui/placement/PlacementGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace ui {

namespace {

// QWidget::move() places the frame only where the widget knows its frame;
// right after the framing its own record may still be stale, while the
// window handle asks the window system.
void moveFrame(QWidget &window, QPoint topLeft)
{
    window.move(topLeft);
    if (QWindow *handle = window.windowHandle())
        handle->setFramePosition(topLeft);
}

} // namespace

core::DisplayMetrics primaryDisplayMetrics()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Rounded, not cut off: 95.6 dots per inch become 96, where a plain cast would give 95.
    return {screen->size(), int(std::lround(screen->logicalDotsPerInch())), screen->availableGeometry().topLeft()};
}

QList<QRect> availableScreenAreas()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    QList<QRect> areas{primary->availableGeometry()};
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas.append(screen->availableGeometry());
    }
    return areas;
}

QMargins windowFrameMargins(const QWidget &window)
{
    // A widget has no window handle until its native window is made; until then the margins are
    // empty.
    if (const QWindow *handle = window.windowHandle())
        return handle->frameMargins();
    return {};
}

core::PlacementRect outerRect(const QRect &clientGeometry, const QMargins &frame, QPoint workAreaOrigin)
{
    const QRect outer = clientGeometry.marginsAdded(frame).translated(-workAreaOrigin);
    // Right and bottom lie one past the last pixel, unlike QRect::right() and bottom(). A client
    // area of 400 x 300 at 100, 130 with margins of 8, top 30, and the origin at 0, 24 gives 92,
    // 76, 508, 414.
    return {outer.x(), outer.y(), outer.x() + outer.width(), outer.y() + outer.height()};
}

QRect clientGeometry(const core::PlacementRect &outer, const QMargins &frame, QPoint workAreaOrigin)
{
    // Undoes outerRect() when given the same frame and origin.
    return QRect(outer.left, outer.top, outer.width(), outer.height()).translated(workAreaOrigin).marginsRemoved(frame);
}

int showCommandFor(Qt::WindowStates states)
{
    // Tested first, because a window minimized from maximized has both states; placementFlagsFor()
    // reports the other one.
    if (states & Qt::WindowMinimized)
        return core::show_command::MINIMIZED;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return core::show_command::MAXIMIZED;
    return core::show_command::NORMAL;
}

int placementFlagsFor(Qt::WindowStates states)
{
    const bool minimizedFromMaximized = (states & Qt::WindowMinimized) && (states & Qt::WindowMaximized);
    return minimizedFromMaximized ? core::placement_flag::RESTORE_TO_MAXIMIZED : 0;
}

Qt::WindowStates windowStatesFor(core::ShownState state, int placementFlags)
{
    switch (state) {
    case core::ShownState::Minimized:
        // Qt keeps "maximized" beside "minimized" to restore into it.
        if (placementFlags & core::placement_flag::RESTORE_TO_MAXIMIZED)
            return Qt::WindowMinimized | Qt::WindowMaximized;
        return Qt::WindowMinimized;
    case core::ShownState::Maximized: return Qt::WindowMaximized;
    case core::ShownState::Normal: break;
    }
    return Qt::WindowNoState;
}

void placeFrame(QWidget &window, const core::PlacementRect &outer, const QMargins &frame, QPoint workAreaOrigin)
{
    const QRect client = clientGeometry(outer, frame, workAreaOrigin);
    // The size is the client's, while the move below places the frame. With an empty frame the
    // client area takes the whole outer size.
    window.resize(client.size());
    moveFrame(window, QPoint(outer.left, outer.top) + workAreaOrigin);
}

void centreOnPrimaryScreen(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Not frameGeometry(): right after the framing it may still hold the
    // frame's margins around a client area of no size.
    const QSize outer = window.size().grownBy(windowFrameMargins(window));
    // An outer size of 724 x 366 on a 1920 x 1080 screen at 0, 0 goes to 598, 357. The whole
    // screen counts here, panels included.
    moveFrame(window, {area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2});
}

} // namespace ui
