#pragma once

#include <QImage>
#include <QSize>

// Scales an image by area averaging: every target pixel is the mean of the
// source area it covers, partly covered source pixels counting by the share
// they cover. This is the halftone kind of reduction that keeps fine detail
// as an even tone instead of the moiré a point sampler leaves.
namespace AreaAverage {

// The result is premultiplied ARGB32; an empty image for an empty size.
QImage scaled(const QImage &source, QSize size);

} // namespace AreaAverage
