#include "metafile/EmfRecordCheck.h"

#include <QByteArrayView>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr quint32 RecordHeaderBytes = 8;
constexpr quint32 HeaderMinimum = 88;
constexpr quint32 EndOfFileBytes = 20;
constexpr quint32 BitmapInfoHeaderBytes = 40;
constexpr quint32 MaxBitmapSide = 1u << 16;

enum Type : quint32 {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolyLineTo = 6,
    SetPixelV = 15,
    MoveToEx = 27,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    AngleArc = 41,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    PolyPolyline = 7,
    PolyPolygon = 8,
    EndOfFile = 14,
    CreatePalette = 49,
    SetPaletteEntries = 50,
    LineTo = 54,
    ArcTo = 55,
    PolyDraw = 56,
    Comment = 70,
    FillRgn = 71,
    FrameRgn = 72,
    InvertRgn = 73,
    PaintRgn = 74,
    ExtSelectClipRgn = 75,
    BitBlt = 76,
    StretchBlt = 77,
    MaskBlt = 78,
    PlgBlt = 79,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolyLineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    PolyDraw16 = 92,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
    CreateColorSpace = 99,
    CreateColorSpaceW = 122,
    SmallTextOut = 108,
    AlphaBlend = 114,
    TransparentBlt = 116,
    GradientFill = 118,
};

// The fixed part of each record the library reads, by type; 0 for types
// whose records it does not read beyond their first 8 bytes.
constexpr std::array<quint16, 123> fixedSizes()
{
    std::array<quint16, 123> size{};
    const auto set = [&size](std::initializer_list<int> types, quint16 bytes) {
        for (const int type : types)
            size[size_t(type)] = bytes;
    };
    set({1}, HeaderMinimum);
    set({2, 3, 4, 5, 6, 56, 85, 86, 87, 88, 89, 92}, 28);
    set({7, 8, 90, 91}, 32);
    set({9, 10, 11, 12, 13, 26, 27, 51, 54}, 16);
    set({14, 15}, 20);
    set({16, 17, 18, 19, 20, 21, 22, 24, 25, 34, 37, 40, 48, 57, 58, 67, 98, 100, 101, 115}, 12);
    set({23, 35, 44, 93, 94}, 32);
    set({29, 30, 31, 32, 39, 42, 43, 53, 62, 63, 64}, 24);
    set({36}, 36);
    set({38, 41}, 28);
    set({45, 46, 47, 55}, 40);
    set({49}, 16);
    set({50}, 20);
    set({70}, 12);
    set({73, 74}, 28);
    set({71}, 32);
    set({72}, 40);
    set({75}, 16);
    set({76}, 100);
    set({77, 114, 116}, 108);
    set({78}, 128);
    set({79}, 140);
    set({80}, 76);
    set({81}, 80);
    set({82}, 104);
    set({83, 84}, 76);
    set({95}, 52);
    set({99}, 340);
    set({104}, 48);
    set({108}, 36);
    set({118}, 36);
    set({122}, 608);
    return size;
}

constexpr std::array<quint16, 123> FixedSizes = fixedSizes();

class Record
{
public:
    Record(const QByteArray &data, qsizetype at, quint32 size)
        : m_data(data.constData() + at)
        , m_size(size)
    { }

    quint32 size() const { return m_size; }
    quint32 u32(quint32 at) const { return qFromLittleEndian<quint32>(m_data + at); }
    quint16 u16(quint32 at) const { return qFromLittleEndian<quint16>(m_data + at); }
    qint32 i32(quint32 at) const { return qint32(u32(at)); }

    // count items of itemBytes each, from offset at, lie inside the record.
    bool holds(quint64 at, quint64 count, quint64 itemBytes) const
    {
        return at <= m_size && count * itemBytes <= m_size - at && count <= m_size;
    }

private:
    const char *m_data;
    quint32 m_size;
};

// A device-independent bitmap given by its header's and its pixels' places
// in the record, as the blit, brush and pen records give it.
bool soundBitmap(const Record &record, quint32 fields)
{
    const quint32 infoAt = record.u32(fields);
    const quint32 infoBytes = record.u32(fields + 4);
    const quint32 bitsAt = record.u32(fields + 8);
    const quint32 bitsBytes = record.u32(fields + 12);
    if (infoBytes == 0 && bitsBytes == 0)
        return true;
    if (!record.holds(infoAt, infoBytes, 1) || !record.holds(bitsAt, bitsBytes, 1) || infoBytes < BitmapInfoHeaderBytes)
        return false;
    const quint32 headerBytes = record.u32(infoAt);
    const qint32 width = record.i32(infoAt + 4);
    const qint32 height = record.i32(infoAt + 8);
    const quint32 bits = record.u16(infoAt + 14);
    const quint32 compression = record.u32(infoAt + 16);
    const quint32 used = record.u32(infoAt + 32);
    if (headerBytes < BitmapInfoHeaderBytes || headerBytes > infoBytes || width <= 0 || height == 0
        || quint32(width) > MaxBitmapSide || quint32(qAbs(qint64(height))) > MaxBitmapSide)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // The library counts bytes of pixels in an int.
    if (quint64(width) * quint64(qAbs(qint64(height))) * 4 > quint64(INT32_MAX))
        return false;
    const quint64 entries = used != 0 ? used : (bits <= 8 ? 1u << bits : 0);
    if (bits <= 8 && entries > (1u << bits))
        return false;
    const quint64 masks = compression == 3 && headerBytes == BitmapInfoHeaderBytes ? 12 : 0;
    if (quint64(headerBytes) + masks + entries * 4 > infoBytes)
        return false;
    // Compressed pixels (run lengths, JPEG, PNG) are decoded within bitsBytes.
    if (compression != 0 && compression != 3)
        return compression <= 5;
    const quint64 stride = (quint64(width) * bits + 31) / 32 * 4;
    return stride * quint64(qAbs(qint64(height))) <= bitsBytes;
}

bool carriesBitmap(const Record &record, quint32 fields)
{
    return record.u32(fields + 4) != 0 && record.u32(fields + 12) != 0;
}

// Region data: a 32-byte header and its count of 16-byte rectangles.
bool soundRegion(const Record &record, quint32 sizeField, quint32 dataAt)
{
    const quint32 bytes = record.u32(sizeField);
    if (!record.holds(dataAt, bytes, 1) || bytes < 32)
        return false;
    return quint64(record.u32(dataAt + 8)) * 16 + 32 <= bytes;
}

bool soundText(const Record &record, bool wide)
{
    constexpr quint32 NoRect = 0x100;
    constexpr quint32 PerDimension = 0x2000;
    const quint32 chars = record.u32(44);
    const quint32 stringAt = record.u32(48);
    const quint32 options = record.u32(52);
    const quint32 dxAt = record.u32(options & NoRect ? 56 : 72);
    if (chars == 0)
        return true;
    if (!record.holds(stringAt, chars, wide ? 2 : 1))
        return false;
    return dxAt == 0 || record.holds(dxAt, chars, options & PerDimension ? 8 : 4);
}

bool soundSmallText(const Record &record)
{
    constexpr quint32 NoRect = 0x100;
    constexpr quint32 SmallChars = 0x200;
    const quint32 options = record.u32(20);
    const quint32 textAt = options & NoRect ? 36 : 52;
    return record.holds(textAt, record.u32(16), options & SmallChars ? 1 : 2);
}

bool soundPolyPolygon(const Record &record, quint32 pointBytes)
{
    const quint32 polygons = record.u32(24);
    const quint32 points = record.u32(28);
    if (!record.holds(32, polygons, 4) || !record.holds(32 + quint64(polygons) * 4, points, pointBytes))
        return false;
    quint64 counted = 0;
    for (quint32 i = 0; i < polygons; ++i)
        counted += record.u32(32 + 4 * i);
    return counted <= points;
}

bool soundGradient(const Record &record)
{
    constexpr quint32 Triangles = 2;
    const quint32 vertices = record.u32(24);
    const quint32 shapes = record.u32(28);
    const quint32 shapeBytes = record.u32(32) == Triangles ? 12 : 8;
    return record.holds(36, vertices, 16) && record.holds(36 + quint64(vertices) * 16, shapes, shapeBytes);
}

// The library adds and subtracts 32-bit coordinates as they come; beyond a
// billion logical units either way no picture has anything to draw, and
// within that range no sum or difference of two overflows.
constexpr qint32 MaxCoordinate = 1 << 30;

bool soundCoordinates(const Record &record, quint32 at, quint32 count)
{
    for (quint32 i = 0; i < count; ++i) {
        const qint32 value = record.i32(at + 4 * i);
        if (value > MaxCoordinate || value < -MaxCoordinate)
            return false;
    }
    return true;
}

// Angles, scales and transforms: the library turns them into whole numbers,
// which a NaN, an infinity or a huge value does not fit.
bool soundFloats(const Record &record, quint32 at, quint32 count)
{
    for (quint32 i = 0; i < count; ++i) {
        const quint32 bits = record.u32(at + 4 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || std::fabs(value) > float(MaxCoordinate))
            return false;
    }
    return true;
}

// A box (left, top, right, bottom) at at.
bool soundBox(const Record &record, quint32 at)
{
    return soundCoordinates(record, at, 4);
}

bool soundPoints(const Record &record, quint32 countAt, quint32 pointsAt, quint32 pointBytes)
{
    const quint32 count = record.u32(countAt);
    if (!record.holds(pointsAt, count, pointBytes))
        return false;
    return pointBytes != 8 || soundCoordinates(record, pointsAt, count * 2);
}

// What lies past the fixed part is within the record, and its coordinates
// are within reach.
bool soundContent(const Record &record, quint32 type)
{
    switch (type) {
    case PolyBezier:
    case Polygon:
    case Polyline:
    case PolyBezierTo:
    case PolyLineTo:
        return soundBox(record, 8) && soundPoints(record, 24, 28, 8);
    case PolyBezier16:
    case Polygon16:
    case Polyline16:
    case PolyBezierTo16:
    case PolyLineTo16:
        return soundBox(record, 8) && record.holds(28, record.u32(24), 4);
    case PolyDraw:
        return soundPoints(record, 24, 28, 8) && record.holds(28, record.u32(24), 9);
    case ExcludeClipRect:
    case IntersectClipRect:
    case Ellipse:
    case Rectangle:
    case RoundRect:
        return soundBox(record, 8);
    case Arc:
    case Chord:
    case Pie:
    case ArcTo:
        // The box, then where the arc starts and ends.
        return soundCoordinates(record, 8, 8);
    case MoveToEx:
    case LineTo:
    case SetPixelV:
        return soundCoordinates(record, 8, 2);
    case AngleArc:
        // The centre, the radius, then the start and sweep angles.
        return soundCoordinates(record, 8, 2) && record.u32(16) <= quint32(MaxCoordinate) && soundFloats(record, 20, 2);
    case SetWorldTransform:
    case ModifyWorldTransform:
        return soundFloats(record, 8, 6);
    case PolyDraw16:
        return record.holds(28, record.u32(24), 5);
    case PolyPolyline:
    case PolyPolygon:
        return soundPolyPolygon(record, 8);
    case PolyPolyline16:
    case PolyPolygon16:
        return soundPolyPolygon(record, 4);
    case EndOfFile:
        return record.u32(8) == 0 || record.holds(record.u32(12), record.u32(8), 4);
    case CreatePalette:
        return record.holds(16, record.u16(14), 4);
    case SetPaletteEntries:
        return record.holds(20, record.u32(16), 4);
    case Comment:
        return record.holds(12, record.u32(8), 1);
    case FillRgn:
        return soundRegion(record, 24, 32);
    case FrameRgn:
        return soundRegion(record, 24, 40);
    case InvertRgn:
    case PaintRgn:
        return soundRegion(record, 24, 28);
    case ExtSelectClipRgn:
        return record.u32(8) == 0 || soundRegion(record, 8, 16);
    case BitBlt:
    case TransparentBlt:
        return soundFloats(record, 52, 6) && soundBitmap(record, 84);
    // The library draws these (and StretchDIBits) from a source bitmap even
    // when they carry none, taking whatever lies at the bitmap's place for
    // its header.
    case StretchBlt:
    case AlphaBlend:
        return soundFloats(record, 52, 6) && carriesBitmap(record, 84) && soundBitmap(record, 84);
    case MaskBlt:
        return soundFloats(record, 52, 6) && soundBitmap(record, 84) && soundBitmap(record, 112);
    case PlgBlt:
        return soundFloats(record, 64, 6) && soundBitmap(record, 96) && soundBitmap(record, 124);
    case SetDiBitsToDevice:
        return soundBitmap(record, 48);
    case StretchDiBits:
        return carriesBitmap(record, 48) && soundBitmap(record, 48);
    // A pattern brush is its bitmap; the library reads one even where the
    // record gives none.
    case CreateMonoBrush:
    case CreateDibPatternBrushPt:
        return carriesBitmap(record, 16) && soundBitmap(record, 16);
    case ExtCreatePen:
        return soundBitmap(record, 12) && record.holds(52, record.u32(48), 4);
    case ExtTextOutA:
    case ExtTextOutW:
        return soundFloats(record, 28, 2) && soundText(record, type == ExtTextOutW);
    case SmallTextOut:
        return soundSmallText(record);
    case GradientFill:
        return soundGradient(record);
    case CreateColorSpaceW:
        return record.holds(608, record.u32(604), 1);
    default:
        return true;
    }
}

void writeU32(QByteArray &data, qsizetype at, quint32 value)
{
    qToLittleEndian(value, data.data() + at);
}

// The library measures names by their closing zero: each fixed-length name
// field of the copy gets one at its end.
void closeString(QByteArray &copy, qsizetype recordAt, quint32 from, quint32 bytes)
{
    copy[recordAt + from + bytes - 1] = 0;
    copy[recordAt + from + bytes - 2] = 0;
}

void closeStrings(QByteArray &copy, qsizetype recordAt, const Record &record, quint32 type)
{
    constexpr quint32 FaceAt = 40;
    constexpr quint32 FaceBytes = 64;
    switch (type) {
    case ExtCreateFontIndirectW:
        closeString(copy, recordAt, FaceAt, FaceBytes);
        // The longer forms add a full name (64 characters), a style and a script (32 each).
        for (const auto &[at, bytes] : {std::pair{104u, 128u}, std::pair{232u, 64u}, std::pair{296u, 64u}}) {
            if (record.size() >= at + bytes)
                closeString(copy, recordAt, at, bytes);
        }
        break;
    case CreateColorSpace:
        closeString(copy, recordAt, 80, 260);
        break;
    case CreateColorSpaceW:
        closeString(copy, recordAt, 80, 520);
        break;
    default:
        break;
    }
}

QByteArray endOfFile()
{
    QByteArray record(EndOfFileBytes, '\0');
    writeU32(record, 0, EndOfFile);
    writeU32(record, 4, EndOfFileBytes);
    writeU32(record, 12, 16);
    writeU32(record, 16, EndOfFileBytes);
    return record;
}

// The header record, with what the library would read past it taken out:
// the description and the pixel format are of no use for drawing.
QByteArray checkedHeader(const QByteArray &emf)
{
    constexpr quint32 BoundsAt = 8;
    constexpr quint32 FrameAt = 24;
    if (emf.size() < qsizetype(HeaderMinimum))
        return {};
    const Record header(emf, 0, quint32(emf.size()));
    const quint32 size = header.u32(4);
    if (header.u32(0) != Header || size < HeaderMinimum || size % 4 != 0 || size > quint32(emf.size())
        || !soundBox(header, BoundsAt) || !soundBox(header, FrameAt))
        return {};
    QByteArray copy = emf.left(size);
    writeU32(copy, 60, 0);
    writeU32(copy, 64, 0);
    if (size >= 100) {
        writeU32(copy, 88, 0);
        writeU32(copy, 92, 0);
    }
    return copy;
}

} // namespace

QByteArray EmfRecordCheck::checked(const QByteArray &emf)
{
    QByteArray copy = checkedHeader(emf);
    if (copy.isEmpty())
        return {};
    quint32 records = 1;
    bool ended = false;
    qsizetype at = copy.size();
    while (emf.size() - at >= qsizetype(RecordHeaderBytes)) {
        const Record head(emf, at, RecordHeaderBytes);
        const quint32 type = head.u32(0);
        const quint32 size = head.u32(4);
        if (size < RecordHeaderBytes || size % 4 != 0 || size > quint64(emf.size() - at) || type == Header)
            break;
        const Record record(emf, at, size);
        const quint32 fixed = type < FixedSizes.size() ? FixedSizes[type] : 0;
        if (type == EndOfFile && size < EndOfFileBytes)
            break;
        if (size >= fixed && soundContent(record, type)) {
            const qsizetype recordAt = copy.size();
            copy.append(QByteArrayView(emf).sliced(at, size));
            closeStrings(copy, recordAt, record, type);
            ++records;
            ended = type == EndOfFile;
            if (ended)
                break;
        }
        at += size;
    }
    // Nothing left to draw: as unreadable as no picture at all.
    if (records == 1)
        return {};
    if (!ended) {
        copy.append(endOfFile());
        ++records;
    }
    writeU32(copy, 48, quint32(copy.size()));
    writeU32(copy, 52, records);
    return copy;
}
