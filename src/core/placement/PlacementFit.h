#pragma once
// Where a restored window may go so that the user can see and reach it. A
// stored rectangle may come from a monitor that is gone, a layout that has
// changed or a damaged store; handed to the window system unchecked, it can
// put the window where nobody can grab its title bar.

#include "core/placement/PlacementRecord.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace core {

// How much of the window's width must lie on its screen for the user to
// catch its title bar there.
inline constexpr int REACHABLE_WIDTH = 100;

// The outer rectangle to give the window for the stored one. Both are in
// work-area coordinates (screen coordinates less workAreaOrigin);
// availableAreas are the screens' areas free of panels, in screen
// coordinates, the primary screen's first.
//
// The rectangle is measured against the area of the screen that holds most
// of it, or the primary screen's when none holds any. It shrinks to that
// area where it is wider or taller, though never below minimumOuterSize;
// once shrunk, or when its top edge lies outside the area or less than
// REACHABLE_WIDTH of its width inside, it moves the least distance that
// puts it wholly inside (against the area's top-left corner when it cannot
// fit). Any other rectangle is returned exactly as stored, even partly
// beyond an edge: that is where the user left it. Without any screen there
// is nothing to measure against, and the stored rectangle is returned.
PlacementRect fitToScreens(const PlacementRect &stored, QPoint workAreaOrigin, const QList<QRect> &availableAreas,
                           QSize minimumOuterSize);

} // namespace core
