/*
 * Checks a stored window frame against the available area and keeps each part that passes. judge
 * tests width and height on their own, then tests the position with the size that will really be
 * used; inside clamps a frame into the area.
 */
#include "platform/PlacementBounds.h"

namespace PlacementBounds {

bool isSaneWidth(int width, const QSize &area)
{
    // Example: for an area 1920 wide, widths from 100 to 3840 pass, while 99 or 3841 fail.
    return width >= MinimumWidth && width <= 2 * area.width();
}

bool isSaneHeight(int height, const QSize &area)
{
    return height >= MinimumHeight && height <= 2 * area.height();
}

bool titleBarReachable(const QRect &frame, const QRect &area)
{
    const QRect topEdge(frame.topLeft(), QSize(frame.width(), GrabHeight));
    const QRect inside = topEdge.intersected(area);
    // Only the top GrabHeight rows count. A strip overlapping the area by 60 by 10 pixels passes;
    // one cut to 40 wide does not.
    return inside.width() >= GrabWidth && inside.height() >= GrabHeight;
}

Verdict judge(const QRect &stored, const QSize &fallbackSize, const QRect &area)
{
    const bool keepWidth = isSaneWidth(stored.width(), area.size());
    const bool keepHeight = isSaneHeight(stored.height(), area.size());
    // A rejected side takes the fallback size, so a huge stored width cannot make an off-screen
    // frame look reachable.
    const QRect used(stored.topLeft(), QSize(keepWidth ? stored.width() : fallbackSize.width(),
                                             keepHeight ? stored.height() : fallbackSize.height()));
    return {keepWidth, keepHeight, titleBarReachable(used, area)};
}

QRect inside(const QRect &frame, const QRect &area)
{
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(QSize(0, 0));
    // Example: area (0,0) 1920x1080 and a 400-wide frame at x 1800 give a left of at most 1920 -
    // 400 = 1520.
    const int left = qBound(area.left(), frame.left(), area.left() + area.width() - size.width());
    const int top = qBound(area.top(), frame.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(left, top), size);
}

} // namespace PlacementBounds
