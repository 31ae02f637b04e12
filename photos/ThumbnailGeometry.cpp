/*
 * factor scales the longer side into the box less a two-pixel margin, and imageRect applies that
 * factor to both sides and centres the result.
 */
#include "photos/ThumbnailGeometry.h"

#include "platform/Numbers.h"

#include <cmath>

namespace ThumbnailGeometry {

float factor(QSize picture, QSize box)
{
    const int room = 2;
    if (box.width() - room >= picture.width() && box.height() - room >= picture.height())
        return 1.0f;
    if (picture.width() > picture.height())
        return static_cast<float>(double(box.width() - room) / picture.width());
    return static_cast<float>(double(box.height() - room) / picture.height());
}

QRect imageRect(QSize picture, QSize box)
{
    if (picture.isEmpty())
        return QRect();
    const double f = factor(picture, box);
    const int width = int(Numbers::roundHalfEven(picture.width() * f));
    const int height = int(Numbers::roundHalfEven(picture.height() * f));
    // For 4000 x 2000 in 64 x 64: factor about 0.0155, size 62 x 31, left 1, top 16.
    const int left = int(std::floor((box.width() - width) / 2.0));
    const int top = int(std::floor((box.height() - height) / 2.0));
    return QRect(left, top, width, height);
}

} // namespace ThumbnailGeometry
