#include "metafile/WmfNormalizer.h"

#include <QList>
#include <QPoint>
#include <QtEndian>

#include <cmath>
#include <cstdlib>

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;
constexpr int PlaceableHeaderBytes = 22;
constexpr int RecordHeaderBytes = 6;
constexpr int BitmapInfoHeaderBytes = 40;
constexpr int CoreHeaderBytes = 12;
constexpr int PointsPerInch = 72;
// The most steps round a whole ellipse, and the largest polygon an ellipse,
// a pie (one point more for the centre) or a chord becomes.
constexpr int MaxOutlineSteps = 120;
constexpr int MaxOutlinePoints = MaxOutlineSteps + 2;
constexpr int MaxPolygonBytes = 8 + 4 * MaxOutlinePoints;

enum Function : quint16 {
    SaveDC = 0x001E,
    RestoreDC = 0x0127,
    SetWindowExt = 0x020C,
    ScaleWindowExt = 0x0410,
    Rectangle = 0x041B,
    Ellipse = 0x0418,
    RoundRect = 0x061C,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    Polygon = 0x0324,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    DibBitBlt = 0x0940,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
    SetDibToDevice = 0x0D33,
    DibCreatePatternBrush = 0x0142,
};

// Read a byte at a time: through qFromLittleEndian, GCC's array-bounds
// check in the sanitizer build takes any byte array here for the one-byte
// empty one and fails the build.
quint32 readU32(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 readU16(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

qint16 readI16(const QByteArray &data, qsizetype at)
{
    return qint16(readU16(data, at));
}

void writeU16(QByteArray &data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

void writeU32(QByteArray &data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

// Which way logical x and y run on the page: +1 as on the page, -1 mirrored.
struct Orientation
{
    int x = 1;
    int y = 1;
};

int signOf(int value)
{
    return value < 0 ? -1 : 1;
}

// Where the box's four values (bottom, right, top, left) start among the
// parameters, or -1 for a record without a box.
int boxOffset(quint16 function)
{
    switch (function) {
    case Rectangle:
    case Ellipse:
    case ExcludeClipRect:
    case IntersectClipRect:
        return 0;
    case RoundRect:
        return 4;
    case Arc:
    case Pie:
    case Chord:
        return 8;
    default:
        return -1;
    }
}

// Where the bitmap starts among the parameters of a record that carries one,
// or -1.
int bitmapOffset(quint16 function)
{
    switch (function) {
    case StretchDib:
        return 22;
    case DibStretchBlt:
        return 20;
    case SetDibToDevice:
        return 18;
    case DibBitBlt:
        return 16;
    case DibCreatePatternBrush:
        return 4;
    default:
        return -1;
    }
}

// Swaps a pair of the box's values when they run against the page.
void orderPair(QByteArray &data, qsizetype first, qsizetype second, int direction)
{
    const qint16 a = readI16(data, first);
    const qint16 b = readI16(data, second);
    if ((int(b) - int(a)) * direction < 0) {
        writeU16(data, first, quint16(b));
        writeU16(data, second, quint16(a));
    }
}

void orderBox(QByteArray &data, qsizetype box, const Orientation &orientation)
{
    // bottom, right, top, left
    orderPair(data, box + 6, box + 2, orientation.x);
    orderPair(data, box + 4, box, orientation.y);
}

void countWholePalette(QByteArray &data, qsizetype bitmap, qsizetype end)
{
    if (end - bitmap < BitmapInfoHeaderBytes || readU32(data, bitmap) < BitmapInfoHeaderBytes)
        return;
    const quint16 bits = readU16(data, bitmap + 14);
    const qsizetype used = bitmap + 32;
    if (bits == 0 || bits > 8 || readU32(data, used) != 0)
        return;
    const quint32 colours = 1u << bits;
    // Only where the whole palette is there to be read.
    if (end - bitmap >= qsizetype(readU32(data, bitmap)) + qsizetype(colours) * 4)
        writeU32(data, used, colours);
}

// The outline of an ellipse, or of the part of it a pie or a chord keeps,
// as a polygon. Windows runs a pie's or a chord's arc anticlockwise on the
// page from the first radial to the second; a pie closes through the centre,
// a chord straight back. Points are logical, so the orientation says which
// way anticlockwise runs.
QList<QPoint> curvedOutline(quint16 function, const QByteArray &data, qsizetype params,
                            const Orientation &orientation)
{
    const int box = boxOffset(function);
    const double bottom = readI16(data, params + box);
    const double right = readI16(data, params + box + 2);
    const double top = readI16(data, params + box + 4);
    const double left = readI16(data, params + box + 6);
    const QPointF centre((left + right) / 2, (top + bottom) / 2);
    const double radiusX = std::abs(right - left) / 2;
    const double radiusY = std::abs(bottom - top) / 2;
    // Angles as seen on the page, anticlockwise from three o'clock.
    const auto pageAngle = [&](qsizetype at) {
        const double x = readI16(data, params + at + 2) - centre.x();
        const double y = readI16(data, params + at) - centre.y();
        return std::atan2(-orientation.y * y * radiusX, orientation.x * x * radiusY);
    };
    double start = 0;
    double sweep = 2 * M_PI;
    if (function != Ellipse) {
        start = pageAngle(4);
        const double end = pageAngle(0);
        sweep = end > start ? end - start : end - start + 2 * M_PI;
    }
    const double fullSteps = qMin<double>(MaxOutlineSteps, radiusX + radiusY);
    const int steps = qBound(8, int(std::ceil(sweep / (2 * M_PI) * fullSteps)), MaxOutlineSteps);
    QList<QPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double angle = start + sweep * i / steps;
        points.append(QPointF(centre.x() + orientation.x * radiusX * std::cos(angle),
                              centre.y() - orientation.y * radiusY * std::sin(angle))
                          .toPoint());
    }
    if (function == Ellipse)
        points.removeLast();
    else if (function == Pie)
        points.append(centre.toPoint());
    return points;
}

// Puts a polygon record in place of the record at at, and keeps the
// header's file size and largest record size true.
void replaceWithPolygon(QByteArray &data, qsizetype header, qsizetype at, qint64 size, const QList<QPoint> &points)
{
    const quint32 words = quint32(3 + 1 + 2 * points.size());
    QByteArray polygon(qsizetype(words) * 2, '\0');
    writeU32(polygon, 0, words);
    writeU16(polygon, 4, Polygon);
    writeU16(polygon, 6, quint16(points.size()));
    for (qsizetype i = 0; i < points.size(); ++i) {
        writeU16(polygon, 8 + 4 * i, quint16(qint16(points.at(i).x())));
        writeU16(polygon, 10 + 4 * i, quint16(qint16(points.at(i).y())));
    }
    data.replace(at, size, polygon);
    writeU32(data, header + 6, readU32(data, header + 6) - quint32(size / 2) + words);
    if (readU32(data, header + 12) < words)
        writeU32(data, header + 12, words);
}

// Takes a record out, and its words out of the file size the header gives.
void dropRecord(QByteArray &data, qsizetype header, qsizetype at, qint64 size)
{
    data.remove(at, size);
    const quint32 fileWords = readU32(data, header + 6);
    writeU32(data, header + 6, fileWords - quint32(qMin<qint64>(fileWords, size / 2)));
}

// Whether the bitmap of a blit record is what its header says: a header of
// a known size, a picture with sides, and for uncompressed pixels all the
// rows inside the record. libwmf trusts the header and, given one that is
// not, can read for as long as the helper lets it.
bool bitmapIsWhole(const QByteArray &data, qsizetype bitmap, qsizetype end)
{
    const qsizetype available = end - bitmap;
    const quint32 headerBytes = readU32(data, bitmap);
    qint64 width = 0;
    qint64 height = 0;
    quint16 bits = 0;
    quint32 compression = 0;
    quint32 coloursUsed = 0;
    if (headerBytes == quint32(CoreHeaderBytes)) {
        width = readU16(data, bitmap + 4);
        height = readU16(data, bitmap + 6);
        bits = readU16(data, bitmap + 10);
    } else if (headerBytes >= quint32(BitmapInfoHeaderBytes) && headerBytes <= quint64(available)) {
        width = qint32(readU32(data, bitmap + 4));
        height = std::abs(qint64(qint32(readU32(data, bitmap + 8))));
        bits = readU16(data, bitmap + 14);
        compression = readU32(data, bitmap + 16);
        coloursUsed = readU32(data, bitmap + 32);
    } else {
        return false;
    }
    if (width <= 0 || height <= 0 || bits == 0 || bits > 32)
        return false;
    // Compressed pixels have a length of their own, which libwmf checks.
    if (compression != 0)
        return true;
    const qint64 paletteEntries = coloursUsed != 0 ? coloursUsed : bits <= 8 ? (1 << bits) : 0;
    const qint64 paletteBytes = paletteEntries * (headerBytes == quint32(CoreHeaderBytes) ? 3 : 4);
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    return qint64(headerBytes) + paletteBytes + rowBytes * height <= available;
}

// Blit records that carry a bitmap; a record of these kinds without one
// (a pattern fill) is shorter than the smallest bitmap header.
bool isBlit(quint16 function)
{
    return function == StretchDib || function == DibStretchBlt || function == SetDibToDevice
        || function == DibBitBlt;
}

// Where the metafile's own header starts, after a placeable header if any.
qsizetype headerStart(const QByteArray &data)
{
    return data.size() >= 4 && readU32(data, 0) == PlaceableKey ? PlaceableHeaderBytes : 0;
}

qsizetype firstRecord(const QByteArray &data)
{
    const qsizetype header = headerStart(data);
    if (data.size() < header + 18)
        return -1;
    return header + qsizetype(readU16(data, header + 2)) * 2;
}

} // namespace

QByteArray WmfNormalizer::normalized(const QByteArray &metafile)
{
    QByteArray data = metafile;
    qsizetype at = firstRecord(data);
    if (at < 0)
        return data;
    const qsizetype header = headerStart(data);
    // A polygon takes up to 35 times an ellipse's bytes: a file of nothing
    // but ellipses may at most double, the rest keep libwmf's drawing.
    const qsizetype sizeLimit = 2 * metafile.size() + 64 * 1024;
    Orientation orientation;
    QList<Orientation> saved;
    while (at + RecordHeaderBytes <= data.size()) {
        const qint64 size = qint64(readU32(data, at)) * 2;
        if (size < RecordHeaderBytes || size > data.size() - at)
            break;
        const quint16 function = readU16(data, at + 4);
        const qsizetype params = at + RecordHeaderBytes;
        const qsizetype end = at + size;
        const int box = boxOffset(function);
        const int bitmap = bitmapOffset(function);
        if (function == SetWindowExt && end - params >= 4) {
            orientation = {signOf(readI16(data, params + 2)), signOf(readI16(data, params))};
        } else if (function == ScaleWindowExt && end - params >= 8) {
            orientation.y *= signOf(readI16(data, params)) * signOf(readI16(data, params + 2));
            orientation.x *= signOf(readI16(data, params + 4)) * signOf(readI16(data, params + 6));
        } else if (function == SaveDC) {
            saved.append(orientation);
        } else if (function == RestoreDC && end - params >= 2) {
            const int which = readI16(data, params);
            const qsizetype keep = which < 0 ? saved.size() + which : qsizetype(which) - 1;
            if (keep >= 0 && keep < saved.size()) {
                orientation = saved.at(keep);
                saved.resize(keep);
            }
        } else if (box >= 0 && end - params >= box + 8) {
            orderBox(data, params + box, orientation);
            const bool curved = function == Ellipse || function == Pie || function == Chord;
            if (curved && data.size() + MaxPolygonBytes <= sizeLimit) {
                const QList<QPoint> outline = curvedOutline(function, data, params, orientation);
                replaceWithPolygon(data, header, at, size, outline);
                at += 8 + 4 * outline.size();
                continue;
            }
        } else if (isBlit(function) && end - params - bitmap >= CoreHeaderBytes && !bitmapIsWhole(data, params + bitmap, end)) {
            dropRecord(data, header, at, size);
            continue;
        } else if (bitmap >= 0 && end - params > bitmap) {
            countWholePalette(data, params + bitmap, end);
        }
        at = end;
    }
    return data;
}

QSizeF WmfNormalizer::windowFrame(const QByteArray &metafile)
{
    qsizetype at = firstRecord(metafile);
    if (at < 0)
        return {};
    const bool placeable = headerStart(metafile) > 0;
    const int unitsPerInch = placeable ? readU16(metafile, 14) : PointsPerInch;
    if (unitsPerInch <= 0)
        return {};
    while (at + RecordHeaderBytes <= metafile.size()) {
        const qint64 size = qint64(readU32(metafile, at)) * 2;
        if (size < RecordHeaderBytes || size > metafile.size() - at)
            break;
        if (readU16(metafile, at + 4) == SetWindowExt && size >= RecordHeaderBytes + 4) {
            const double scale = double(PointsPerInch) / unitsPerInch;
            const QSizeF frame(std::abs(readI16(metafile, at + RecordHeaderBytes + 2)) * scale,
                               std::abs(readI16(metafile, at + RecordHeaderBytes)) * scale);
            return frame.isEmpty() ? QSizeF() : frame;
        }
        at += size;
    }
    return {};
}

QSize WmfNormalizer::ownSize(const QByteArray &metafile, double pixelsPerInch)
{
    if (headerStart(metafile) > 0)
        return {};
    return (windowFrame(metafile) * (pixelsPerInch / PointsPerInch)).toSize();
}
