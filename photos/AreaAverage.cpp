/*
 * Scales an image by area averaging in two passes over premultiplied ARGB32. Coverage tables for
 * each axis list, for every target column or row, the source positions it overlaps and their
 * weights. The first pass averages along each source row into a float buffer that is target-wide
 * and source-high. The second pass averages down that buffer's columns and rounds each channel
 * into the result. Averaging premultiplied values weighs each colour by its alpha, so transparent
 * pixels add no colour.
 */
#include "photos/AreaAverage.h"

#include <QList>

#include <algorithm>
#include <array>

namespace AreaAverage {

namespace {

// One source position and the fraction of a target pixel it fills.
struct Share
{
    int index;
    float weight;
};

// For every target position along one axis, the source positions it covers
// and the share of each, the shares summing to one.
QList<QList<Share>> coverage(int sourceLength, int targetLength)
{
    // Example with source 5 and target 2, so step 2.5: target 0 takes sources 0, 1 and 2 at 0.4,
    // 0.4 and 0.2, and target 1 takes 2, 3 and 4 at 0.2, 0.4 and 0.4. When enlarging, step is
    // below one and each target has a single share of 1.
    QList<QList<Share>> result(targetLength);
    const double step = double(sourceLength) / targetLength;
    for (int t = 0; t < targetLength; ++t) {
        const double begin = t * step;
        const double end = std::min(double(sourceLength), (t + 1) * step);
        for (int s = int(begin); s < sourceLength && s < end; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
            if (covered > 0)
                result[t].append({s, float(covered / step)});
        }
    }
    return result;
}

using Pixel = std::array<float, 4>;

Pixel unpack(QRgb rgb)
{
    // Alpha is stored first, so the result is assembled from indexes 1 to 3 and then 0.
    return {float(qAlpha(rgb)), float(qRed(rgb)), float(qGreen(rgb)), float(qBlue(rgb))};
}

int channel(float value)
{
    // Rounds to the nearest value and clamps, since float sums can stray just past 0 or 255.
    return std::clamp(int(value + 0.5f), 0, 255);
}

} // namespace

QImage scaled(const QImage &source, QSize size)
{
    if (size.isEmpty() || source.isNull())
        return QImage();
    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto across = coverage(input.width(), size.width());
    const auto down = coverage(input.height(), size.height());

    // First along each source row, then down the columns of the narrowed rows.
    QList<Pixel> narrowed(qsizetype(input.height()) * size.width());
    for (int y = 0; y < input.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(input.constScanLine(y));
        Pixel *out = narrowed.data() + qsizetype(y) * size.width();
        for (int x = 0; x < size.width(); ++x) {
            Pixel sum{};
            for (const Share &share : across.at(x)) {
                const Pixel p = unpack(row[share.index]);
                for (int c = 0; c < 4; ++c)
                    sum[c] += p[c] * share.weight;
            }
            out[x] = sum;
        }
    }

    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            Pixel sum{};
            for (const Share &share : down.at(y)) {
                const Pixel &p = narrowed.at(qsizetype(share.index) * size.width() + x);
                for (int c = 0; c < 4; ++c)
                    sum[c] += p[c] * share.weight;
            }
            row[x] = qRgba(channel(sum[1]), channel(sum[2]), channel(sum[3]), channel(sum[0]));
        }
    }
    return result;
}

} // namespace AreaAverage
