#include "core/placement/PlacementFit.h"

#include <algorithm>

namespace core {
namespace {

// A damaged store can hold any 32-bit values, whose differences and products
// do not fit in an int; everything here is measured in 64 bits.
using Coordinate = long long;

struct Span {
    Coordinate start = 0;
    Coordinate length = 0;
    Coordinate end() const { return start + length; }
};

struct Box {
    Span across;
    Span down;
};

Coordinate overlap(const Span &a, const Span &b)
{
    return std::max<Coordinate>(0, std::min(a.end(), b.end()) - std::max(a.start, b.start));
}

Coordinate sharedSurface(const Box &a, const Box &b)
{
    return overlap(a.across, b.across) * overlap(a.down, b.down);
}

Box boxOf(const QRect &area)
{
    return {{area.x(), area.width()}, {area.y(), area.height()}};
}

const QRect &areaHoldingMost(const Box &window, const QList<QRect> &areas)
{
    const QRect *best = &areas.front();
    Coordinate bestSurface = 0;
    for (const QRect &area : areas) {
        const Coordinate surface = sharedSurface(window, boxOf(area));
        if (surface > bestSurface) {
            best = &area;
            bestSurface = surface;
        }
    }
    return *best;
}

Coordinate shrunkLength(Coordinate length, Coordinate areaLength, int minimum)
{
    return length > areaLength ? std::max<Coordinate>(areaLength, minimum) : length;
}

// The span moved the least distance into the area, or against the area's
// start when it is longer: that end holds the title bar and the window's
// menu. A span of no length or less (a damaged store) moves as an empty one.
Span movedWithin(const Span &span, const Span &area)
{
    const Coordinate length = std::max<Coordinate>(span.length, 0);
    return {std::max(area.start, std::min(span.start, area.end() - length)), length};
}

} // namespace

PlacementRect fitToScreens(const PlacementRect &stored, QPoint workAreaOrigin, const QList<QRect> &availableAreas,
                           QSize minimumOuterSize)
{
    if (availableAreas.isEmpty())
        return stored;
    const Coordinate left = Coordinate(stored.left) + workAreaOrigin.x();
    const Coordinate top = Coordinate(stored.top) + workAreaOrigin.y();
    const Box window{{left, Coordinate(stored.right) - stored.left}, {top, Coordinate(stored.bottom) - stored.top}};
    const Box area = boxOf(areaHoldingMost(window, availableAreas));

    const Box shrunk{{left, shrunkLength(window.across.length, area.across.length, minimumOuterSize.width())},
                     {top, shrunkLength(window.down.length, area.down.length, minimumOuterSize.height())}};
    const bool wasShrunk = shrunk.across.length != window.across.length || shrunk.down.length != window.down.length;
    const bool topEdgeInside = top >= area.down.start && top < area.down.end();
    const bool reachable = topEdgeInside && overlap(shrunk.across, area.across) >= REACHABLE_WIDTH;
    if (!wasShrunk && reachable)
        return stored;

    // Inside an area that Qt reports in ints, or as long as a minimum size
    // that is an int too, so the result fits in ints again.
    const Span across = movedWithin(shrunk.across, area.across);
    const Span down = movedWithin(shrunk.down, area.down);
    const int fittedLeft = int(across.start - workAreaOrigin.x());
    const int fittedTop = int(down.start - workAreaOrigin.y());
    return {fittedLeft, fittedTop, fittedLeft + int(across.length), fittedTop + int(down.length)};
}

} // namespace core
