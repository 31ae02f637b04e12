#pragma once

#include <QPoint>
#include <QSize>

// How the thumbnail buttons stand in the frame: as many columns of cells as
// fit beside the scroll bar (at least one), rows enough for every button,
// cells without gaps. The scroll range is the part of the grid below the
// frame; a range too large for a 16-bit scroll bar is counted in a coarser
// unit of several pixels per step.
struct GridLayout
{
    static constexpr int MaxScrollValue = 32767;

    static GridLayout compute(QSize frameInner, int scrollBarWidth, QSize cell, int count);

    QPoint position(int index) const;
    // The top of the grid inside the frame for a scroll bar value.
    int slideTop(int value) const;

    QSize cell;
    int columns = 1;
    int rows = 1;
    QSize slideSize;
    int pixelRange = 0; // grid height beyond the frame, 0 when it fits
    int unit = 1;       // pixels per scroll step
    int maximum = 0;
    bool scrollEnabled = false;
    int singleStep = 1;
    int pageStep = 1;
};
