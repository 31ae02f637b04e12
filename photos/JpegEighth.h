#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Decodes a JPEG at one eighth of its size straight through libjpeg. At that
// scale every 8 x 8 block becomes one pixel, its mean, which the block's DC
// coefficient gives (with three low AC coefficients for subsampled colour):
// so a progressive file is read only up to the scans that carry those, and
// its larger remainder, the fine detail, is skipped.
namespace JpegEighth {

bool looksLikeJpeg(const QByteArray &data);
// The full size from the header; invalid when it cannot be read.
QSize fullSize(const QByteArray &data);
// A null image when the data does not decode (or is CMYK, left to others).
QImage decode(const QByteArray &data);

} // namespace JpegEighth
