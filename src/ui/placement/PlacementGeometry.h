#pragma once
// Where the Windows notions of a window's placement meet Qt's. The placement
// record speaks of the outer rectangle (the frame included) in work-area
// coordinates, of show commands and of the sizing frame; Qt speaks of client
// geometry in screen coordinates, window states and frame margins.

#include "core/placement/PlacementRecord.h"
#include "core/placement/StoredPlacement.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// The primary screen: QScreen::size and QScreen::logicalDotsPerInch, rounded.
// Under high-DPI scaling both are in device-independent pixels, which is what
// the stored rectangles are in too; Windows would report physical ones.
core::DisplayMetrics primaryDisplayMetrics();

// Each screen's area free of panels, in screen coordinates, the primary
// screen's first.
QList<QRect> availableScreenAreas();

// The frame the window system draws around the window. Empty while it is not
// known: on X11 until the window manager has framed the window once.
QMargins windowFrameMargins(const QWidget &window);

core::PlacementRect outerRect(const QRect &clientGeometry, const QMargins &frame, QPoint workAreaOrigin);
QRect clientGeometry(const core::PlacementRect &outer, const QMargins &frame, QPoint workAreaOrigin);

// The show command a window system reports for a window in these states. A
// full-screen window counts as maximized, the nearest Windows notion.
int showCommandFor(Qt::WindowStates states);
// The placement flags it reports: only "restore to maximized", for a window
// minimized from the maximized state. Qt has no minimized position to set.
int placementFlagsFor(Qt::WindowStates states);
Qt::WindowStates windowStatesFor(core::ShownState state, int placementFlags);

// Puts the window's frame on `outer`: the position with move(), which places
// the frame (setGeometry() places the client area, and a window manager that
// draws a title bar would push the frame down by it), and the client size
// with the frame taken off.
void placeFrame(QWidget &window, const core::PlacementRect &outer, const QMargins &frame, QPoint workAreaOrigin);

// Moves the window, frame included, to the centre of the primary screen.
void centreOnPrimaryScreen(QWidget &window);

} // namespace ui
