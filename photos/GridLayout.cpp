/*
 * Derives the grid's cells, its size and its scroll bar settings once per layout; position and
 * slideTop then map indexes and scroll values through them.
 */
#include "photos/GridLayout.h"

#include <algorithm>

GridLayout GridLayout::compute(QSize frameInner, int scrollBarWidth, QSize cell, int count)
{
    GridLayout grid;
    grid.cell = cell;
    grid.columns = std::max(1, (frameInner.width() - scrollBarWidth) / std::max(1, cell.width()));
    const int buttons = std::max(1, count);
    // This is a rounded-up division, and a count of 0 still yields one row.
    grid.rows = buttons / grid.columns + (buttons % grid.columns ? 1 : 0);
    grid.slideSize = QSize(grid.columns * cell.width(), grid.rows * cell.height());

    const int range = grid.slideSize.height() - frameInner.height();
    if (range < 0)
        return grid;
    grid.pixelRange = range;
    // For example, a range of 70000 gives unit 3 and maximum 23334. slideTop clamps 23334 * 3 =
    // 70002 back to the 70000-pixel range.
    grid.unit = range <= MaxScrollValue ? 1 : (range + MaxScrollValue - 1) / MaxScrollValue;
    grid.maximum = (range + grid.unit - 1) / grid.unit;
    grid.scrollEnabled = true;
    grid.singleStep = std::max(1, cell.height() / grid.unit);
    grid.pageStep = std::max(1, frameInner.height() / grid.unit);
    return grid;
}

QPoint GridLayout::position(int index) const
{
    return QPoint(index % columns * cell.width(), index / columns * cell.height());
}

int GridLayout::slideTop(int value) const
{
    return -std::min(pixelRange, std::max(0, value) * unit);
}
