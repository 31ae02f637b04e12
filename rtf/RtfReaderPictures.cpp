/*
 * Turns RTF picture groups into images in the text document. The open methods switch the
 * destination so that picture bytes collect in m_picture. finishPicture then decodes PNG and JPEG
 * directly, and a DIB through a BMP file header it builds. It hands WMF and EMF to insertMetafile,
 * which inserts a sized placeholder that carries the metafile's bytes. insertImage registers every
 * image as a document resource under a fresh name and inserts it at the cursor. Inside a shape it
 * sets m_shapePictureShown, so readShapeResult skips the shape's repeated result group.
 */
#include "metafile/MetafileRenderer.h"
#include "rtf/MetafilePictures.h"
#include "rtf/RtfMetafile.h"
#include "rtf/RtfParser.h"

#include <QAtomicInt>
#include <QImage>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtEndian>
#include <QtMath>

namespace RtfParsing {

namespace {

// The size a picture shows at: its goal size when it has one, else its own,
// each side then scaled by its percentage.
QSizeF shownSize(const Picture &picture, QSizeF own)
{
    // The own size stays unless both goal sides are positive. A scale of 150 turns a width of 200
    // into 300, and a scale of 5000 is capped at 1000, so 200 becomes 2000.
    double width = own.width();
    double height = own.height();
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        width = picture.goalWidth / TwipsPerPixel;
        height = picture.goalHeight / TwipsPerPixel;
    }
    if (picture.scaleX > 0 && picture.scaleX != 100)
        width = width * qMin(picture.scaleX, 1000) / 100.0;
    if (picture.scaleY > 0 && picture.scaleY != 100)
        height = height * qMin(picture.scaleY, 1000) / 100.0;
    // Clamping keeps a zero, negative or huge size from giving an empty or enormous image.
    return QSizeF(qBound(1.0, width, 100000.0), qBound(1.0, height, 100000.0));
}

RtfMetafile metafileOf(const Picture &picture)
{
    RtfMetafile metafile;
    // Any type but Emf is recorded as Wmf; only WMF and EMF pictures reach this.
    metafile.kind = picture.type == PictureType::Emf ? RtfMetafile::Kind::Emf : RtfMetafile::Kind::Wmf;
    metafile.mappingMode = picture.mappingMode;
    metafile.width = picture.width;
    metafile.height = picture.height;
    metafile.goalWidth = picture.goalWidth;
    metafile.goalHeight = picture.goalHeight;
    metafile.scaleX = picture.scaleX;
    metafile.scaleY = picture.scaleY;
    metafile.data = picture.data;
    return metafile;
}

// Assembles size bytes at offset, least significant first: 0x34 0x12 gives 0x1234. The caller must
// check the bounds.
quint32 readLe(const QByteArray &data, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

// Without a goal, \picw and \pich give a metafile's size, in hundredths of a
// millimetre; an EMF also carries it in its header. A WMF as RTF carries it
// has no size of its own.
std::optional<QSizeF> ownSize(const Picture &picture)
{
    // 96 pixels per inch over 2540 hundredths of a millimetre per inch, so 2540 becomes 96 pixels.
    constexpr double PixelsPerHundredthMillimetre = 96.0 / 2540.0;
    if (picture.width > 0 && picture.height > 0)
        return QSizeF(picture.width, picture.height) * PixelsPerHundredthMillimetre;
    constexpr int EmfFrameOffset = 24;
    // An EMF header holds its frame at offset 24 as four signed 32-bit values: left, top, right,
    // bottom. That needs 40 bytes.
    if (picture.type != PictureType::Emf || picture.data.size() < EmfFrameOffset + 16)
        return std::nullopt;
    const auto frame = [&picture](int i) { return qint32(readLe(picture.data, EmfFrameOffset + 4 * i, 4)); };
    const double width = double(frame(2)) - frame(0);
    const double height = double(frame(3)) - frame(1);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QSizeF(width, height) * PixelsPerHundredthMillimetre;
}

// A device-independent bitmap lacks the file header that image readers
// want; build one from the bitmap's own header.
QImage imageFromDib(const QByteArray &dib)
{
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = readLe(dib, 0, 4);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteSize = 0;
    // A 12-byte core header keeps its bit count at offset 10, with 3-byte palette entries: 8 bits
    // give 768 bytes.
    if (headerSize == 12) {
        const quint32 bits = readLe(dib, 10, 2);
        paletteSize = bits <= 8 ? (1u << bits) * 3 : 0;
    } else if (headerSize >= 40) {
        const quint32 bits = readLe(dib, 14, 2);
        const quint32 compression = readLe(dib, 16, 4);
        const quint32 used = readLe(dib, 32, 4);
        if (used > 256)
            return {};
        paletteSize = (used ? used : (bits <= 8 ? (1u << bits) : 0)) * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            paletteSize += compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    // A 14-byte file header, then the bitmap header and palette: a 40-byte header at 8 bits gives
    // 14 + 40 + 1024 = 1078.
    const quint32 offset = 14 + headerSize + paletteSize;
    const quint32 fileSize = 14 + quint32(dib.size());
    if (offset > fileSize)
        return {};
    QByteArray file("BM");
    // File size, the two reserved fields as one zero, then the pixel offset.
    for (quint32 value : {fileSize, 0u, offset}) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        file.append(bytes, 4);
    }
    file.append(dib);
    return QImage::fromData(file, "BMP");
}

} // namespace

void Parser::openPicture()
{
    // A picture counts only in body text or as a shape's pib property; anywhere else its group is
    // skipped.
    if (state().dest == Dest::Text || (state().dest == Dest::Shape && m_shapeProperty == "pib")) {
        state().dest = Dest::Picture;
        m_picture = Picture();
    } else {
        skipGroup();
    }
}

void Parser::openShapeInstructions()
{
    if (state().dest == Dest::Text) {
        state().dest = Dest::Shape;
        m_shapeProperty.clear();
        m_shapePictureShown = false;
    } else {
        skipGroup();
    }
}

void Parser::openShapeName()
{
    if (state().dest == Dest::Shape) {
        state().dest = Dest::ShapeName;
        m_shapeName.clear();
    } else {
        skipGroup();
    }
}

// The result repeats the shape for readers that cannot draw it.
void Parser::readShapeResult()
{
    if (m_shapePictureShown) {
        m_shapePictureShown = false;
        skipGroup();
    }
}

void Parser::finishPicture()
{
    // m_picture is reset before the early returns so the next picture starts empty.
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    const bool inShape = state().dest == Dest::Shape;
    if (state().chr.hidden || (state().dest != Dest::Text && !inShape))
        return;
    QImage image;
    switch (picture.type) {
    case PictureType::Png:
    case PictureType::Jpeg:
        image = QImage::fromData(picture.data);
        break;
    case PictureType::Dib:
        image = imageFromDib(picture.data);
        break;
    case PictureType::Wmf:
    case PictureType::Emf:
        insertMetafile(picture);
        return;
    case PictureType::Other:
        return;
    }
    if (image.isNull())
        return;
    insertImage(image, shownSize(picture, image.size()));
}

// A metafile takes its place in the text at once, as a placeholder of its
// size, and keeps its bytes for the next save; MetafilePictures draws it once
// the text is shown.
void Parser::insertMetafile(const Picture &picture)
{
    const RtfMetafile metafile = metafileOf(picture);
    const std::optional<QSizeF> own = ownSize(picture);
    // With neither size, the placeholder goes in without a width or height.
    if (!own && (picture.goalWidth <= 0 || picture.goalHeight <= 0)) {
        insertImage(MetafilePictures::placeholder(QSize()), QSizeF(), &metafile);
        return;
    }
    // The 1×1 fallback only applies when both goal sides are positive, and shownSize then ignores
    // it.
    const QSizeF size = shownSize(picture, own.value_or(QSizeF(1, 1)));
    const QSize pixels(qCeil(size.width()), qCeil(size.height()));
    insertImage(MetafilePictures::placeholder(MetafileRenderer::drawableSize(pixels)), size, &metafile);
}

void Parser::insertImage(const QImage &image, QSizeF size, const RtfMetafile *metafile)
{
    const bool inShape = state().dest == Dest::Shape;
    flushText();
    beginContent();
    // The counter is shared by all parsers; the loop skips names the document already holds.
    static QAtomicInt counter;
    QUrl name;
    do {
        name = QUrl(QStringLiteral("rtfimage:%1").arg(counter.fetchAndAddRelaxed(1)));
    } while (m_document->resource(QTextDocument::ImageResource, name).isValid());
    m_document->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    // An invalid size leaves the image at its own size.
    if (size.isValid()) {
        format.setWidth(size.width());
        format.setHeight(size.height());
    }
    if (metafile)
        metafile->store(format);
    m_cursor.insertImage(format);
    // In a shape, readShapeResult then skips the result group that repeats this picture.
    if (inShape)
        m_shapePictureShown = true;
}

} // namespace RtfParsing
