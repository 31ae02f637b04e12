#pragma once

#include <QRect>
#include <QSize>

// Where a picture goes inside its thumbnail box: scaled to fit within the box
// less a one-pixel frame on every side, never enlarged, and centred with an
// odd remainder going to the right and bottom. The factor is held in single
// precision, which decides how halves round.
namespace ThumbnailGeometry {

constexpr QSize BoxSize(64, 64);

float factor(QSize picture, QSize box = BoxSize);
QRect imageRect(QSize picture, QSize box = BoxSize);

} // namespace ThumbnailGeometry
