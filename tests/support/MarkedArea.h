#pragma once

// Where a thumbnail drew something: the tests compare it with the place the
// picture and its frame should take in the button.
#include <QColor>
#include <QImage>
#include <QRect>

namespace TestSupport {

// The rectangle of pixels that differ from the background.
inline QRect markedArea(const QImage &box, const QColor &background)
{
    QRect area;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            if (box.pixelColor(x, y) != background)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace TestSupport
