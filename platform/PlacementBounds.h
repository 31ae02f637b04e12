#pragma once

#include <QRect>

// Whether a stored window placement can be used as it is. A settings file
// can hold anything: a size of millions of pixels (which the graphics stack
// cannot draw), a negative one, or a place far off every screen. Such parts
// fall back to their defaults; a sound placement is used unchanged.
namespace PlacementBounds {

// The smallest frame a user can still see and grab.
constexpr int MinimumWidth = 100;
constexpr int MinimumHeight = 50;
// How much of the top edge (where the title bar is) must lie inside the area.
constexpr int GrabWidth = 50;
constexpr int GrabHeight = 10;

// At least the smallest frame, at most twice the area, in each direction.
bool isSaneWidth(int width, const QSize &area);
bool isSaneHeight(int height, const QSize &area);
// Enough of the frame's top edge lies inside area to take hold of it.
bool titleBarReachable(const QRect &frame, const QRect &area);

struct Verdict
{
    bool keepWidth;
    bool keepHeight;
    bool keepPosition;
};
// What of stored (in pixels) can be kept; the position is judged with the
// size that will be used, each side the stored one or fallbackSize's.
Verdict judge(const QRect &stored, const QSize &fallbackSize, const QRect &area);

// frame moved as little as it takes to lie wholly inside area, and made
// smaller where it is larger than area.
QRect inside(const QRect &frame, const QRect &area);

} // namespace PlacementBounds
