#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Decodes a JPEG at one eighth of its size (or a half or a quarter) straight
// through libjpeg. At one eighth every 8 x 8 block becomes one pixel, its
// mean, which the block's DC coefficient gives (with three low AC
// coefficients for subsampled colour): so a progressive file is read only up
// to the scans that carry those, and its larger remainder, the fine detail,
// is skipped.
namespace JpegEighth {

// What one decode may cost. A header can claim any size in a few bytes, so
// the memory libjpeg asks for (a progressive file keeps every coefficient of
// the full picture), the number of scans and the time are all bounded.
struct Budget
{
    long memoryBytes = 96L * 1024 * 1024;
    int scans = 100;
    int milliseconds = 3000;
};

struct Decoded
{
    // Null with refused false: a valid JPEG this decoder leaves to others (CMYK).
    QImage image;
    // Damaged, ended early or over its budget: no decoder should try it.
    bool refused = false;
};

bool looksLikeJpeg(const QByteArray &data);
// The full size from the header; invalid when it cannot be read.
QSize fullSize(const QByteArray &data);
// Decoded at 1 / divisor of the full size (divisor 1, 2, 4 or 8).
Decoded decodeScaled(const QByteArray &data, int divisor, const Budget &budget = {});
// At one eighth; a null image when the data does not decode.
QImage decode(const QByteArray &data);

} // namespace JpegEighth
