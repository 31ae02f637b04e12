#include "photos/ThumbnailMaker.h"

#include "metafile/MetafileConverter.h"
#include "metafile/MetafileRenderer.h"
#include "photos/AreaAverage.h"
#include "photos/JpegEighth.h"
#include "photos/JpegExif.h"
#include "photos/PictureFile.h"
#include "photos/ThumbnailGeometry.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

// The largest of the divisors a JPEG decode can scale by on the way (1/2,
// 1/4, 1/8) that still leaves at least the target size.
int decodeDivisor(QSize full, QSize target)
{
    for (int divisor : {8, 4, 2}) {
        if (full.width() / divisor >= target.width() && full.height() / divisor >= target.height())
            return divisor;
    }
    return 1;
}

bool plausibleSize(QSize size)
{
    return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= ThumbnailMaker::MaxPixels;
}

// Four bytes a pixel: what a decoder that cannot scale holds at the end.
bool fitsDecodeBudget(QSize decoded)
{
    return qint64(decoded.width()) * decoded.height() * 4 <= ThumbnailMaker::MaxDecodeBytes;
}

JpegEighth::Budget jpegBudget()
{
    JpegEighth::Budget budget;
    budget.memoryBytes = long(ThumbnailMaker::MaxDecodeBytes);
    return budget;
}

// A reader over bytes already read: it never opens the file itself, and
// decides the format from the content alone, never from the name.
class BytesReader
{
public:
    explicit BytesReader(const QByteArray &data)
    {
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setDecideFormatFromContent(true);
    }
    QImageReader *operator->() { return &m_reader; }

private:
    QBuffer m_buffer;
    QImageReader m_reader;
};

// The picture a camera embeds in its JPEG, upright, when it can stand in for
// the full picture on a button: as large as the button shows the picture, and
// of the same shape, not a letterboxed or stretched preview.
std::optional<QImage> embeddedThumbnail(const JpegExif::Info &exif, QSize uprightFull)
{
    if (exif.thumbnail.isEmpty() || !JpegEighth::looksLikeJpeg(exif.thumbnail))
        return std::nullopt;
    const JpegEighth::Decoded decoded = JpegEighth::decodeScaled(exif.thumbnail, 1, jpegBudget());
    if (decoded.refused || decoded.image.isNull())
        return std::nullopt;
    const QImage thumbnail = JpegExif::upright(decoded.image, exif.orientation);
    const QSize shown = ThumbnailGeometry::imageRect(uprightFull).size();
    if (thumbnail.width() < shown.width() || thumbnail.height() < shown.height())
        return std::nullopt;
    const double sameShapeHeight = double(thumbnail.width()) * uprightFull.height() / uprightFull.width();
    if (qAbs(thumbnail.height() - sameShapeHeight) > 1.0)
        return std::nullopt;
    return thumbnail;
}

} // namespace

ThumbnailMaker::ThumbnailMaker(const QColor &back, const QColor &fore)
    : m_back(back)
    , m_fore(fore)
{ }

bool ThumbnailMaker::loadsAsIcon(const QString &fileName)
{
    const QString lower = fileName.toLower();
    return lower.contains(QLatin1String(".ico")) || lower.contains(QLatin1String(".cur"));
}

std::optional<QImage> ThumbnailMaker::fromFile(const QString &path, bool asIcon, Decoder *usedDecoder) const
{
    if (!asIcon) {
        const std::optional<Reduced> reduced = reducedFromFile(path, usedDecoder);
        if (!reduced)
            return std::nullopt;
        return render(reduced->image, reduced->pictureSize);
    }
    std::optional<QImage> thumbnail;
    if (const std::optional<QByteArray> data = PictureFile::read(path, MaxDecodeBytes))
        thumbnail = loadIcon(*data);
    if (usedDecoder)
        *usedDecoder = thumbnail ? Decoder::Icon : Decoder::None;
    return thumbnail;
}

std::optional<ThumbnailMaker::Reduced> ThumbnailMaker::reducedFromFile(const QString &path, Decoder *usedDecoder) const
{
    Decoder used = Decoder::None;
    std::optional<Reduced> reduced;
    if (const std::optional<QByteArray> data = PictureFile::read(path, MaxDecodeBytes))
        reduced = loadPicture(*data, &used);
    if (usedDecoder)
        *usedDecoder = reduced ? used : Decoder::None;
    return reduced;
}

QSize ThumbnailMaker::reducedSize(QSize pictureSize)
{
    const int longer = qMax(pictureSize.width(), pictureSize.height());
    if (longer <= ReducedSide)
        return pictureSize;
    const auto side = [longer](int length) { return qMax(1, qRound(double(length) * ReducedSide / longer)); };
    return QSize(side(pictureSize.width()), side(pictureSize.height()));
}

ThumbnailMaker::Reduced ThumbnailMaker::reduce(const QImage &picture, QSize pictureSize)
{
    const QSize size = reducedSize(pictureSize);
    return {picture.size() == size ? picture : AreaAverage::scaled(picture, size), pictureSize};
}

std::optional<QImage> ThumbnailMaker::decodeJpeg(const QByteArray &data, QSize full, QSize target)
{
    if (!plausibleSize(full))
        return std::nullopt;
    const JpegEighth::Decoded decoded = JpegEighth::decodeScaled(data, decodeDivisor(full, target), jpegBudget());
    if (decoded.refused)
        return std::nullopt;
    return decoded.image;
}

std::optional<ThumbnailMaker::Reduced> ThumbnailMaker::loadPicture(const QByteArray &data, Decoder *usedDecoder)
{
    if (MetafileConverter::kindOf(data) != MetafileConverter::Kind::None) {
        *usedDecoder = Decoder::Metafile;
        return loadMetafile(data);
    }
    *usedDecoder = Decoder::ImageReader;
    if (!JpegEighth::looksLikeJpeg(data))
        return readPicture(data);
    return loadJpeg(data, usedDecoder);
}

std::optional<ThumbnailMaker::Reduced> ThumbnailMaker::loadJpeg(const QByteArray &data, Decoder *usedDecoder)
{
    const QSize stored = JpegEighth::fullSize(data);
    if (!plausibleSize(stored))
        return std::nullopt;
    const JpegExif::Info exif = JpegExif::read(data);
    const QSize full = JpegExif::uprightSize(stored, exif.orientation);
    if (const std::optional<QImage> embedded = embeddedThumbnail(exif, full)) {
        *usedDecoder = Decoder::EmbeddedThumbnail;
        // One smaller than the reduced size is kept as it is, never enlarged.
        if (embedded->width() < reducedSize(full).width())
            return Reduced{*embedded, full};
        return reduce(*embedded, full);
    }
    const std::optional<QImage> picture = decodeJpeg(data, stored, reducedSize(stored));
    if (!picture)
        return std::nullopt;
    if (picture->isNull())
        return readPicture(data);
    *usedDecoder = Decoder::ScaledJpeg;
    return reduce(JpegExif::upright(*picture, exif.orientation), full);
}

std::optional<ThumbnailMaker::Reduced> ThumbnailMaker::readPicture(const QByteArray &data)
{
    BytesReader reader(data);
    reader->setAutoTransform(true);
    QSize full = reader->size();
    if (full.isValid() && !plausibleSize(full))
        return std::nullopt;
    QSize decodeSize = full;
    if (full.isValid() && reader->supportsOption(QImageIOHandler::ScaledSize)) {
        const int divisor = decodeDivisor(full, reducedSize(full));
        if (divisor > 1) {
            decodeSize = QSize(full.width() / divisor, full.height() / divisor);
            reader->setScaledSize(decodeSize);
            // The fast decoder path: the area averaging after it evens out
            // the difference at thumbnail size.
            reader->setQuality(FastDecodeQuality);
        }
    }
    if (full.isValid() && !fitsDecodeBudget(decodeSize))
        return std::nullopt;
    QImage picture;
    if (!reader->read(&picture) || picture.isNull())
        return std::nullopt;
    // The reader turned the picture upright; its size was read as stored.
    if (reader->transformation() & QImageIOHandler::TransformationRotate90)
        full.transpose();
    return reduce(picture, full.isValid() ? full : picture.size());
}

// A metafile is drawn straight at the reduced size, on white as on the page
// it describes: a vector picture needs no scaling down.
std::optional<ThumbnailMaker::Reduced> ThumbnailMaker::loadMetafile(const QByteArray &data)
{
    const MetafileRenderer renderer(data);
    if (!renderer.isValid())
        return std::nullopt;
    const QSize full = renderer.defaultSize();
    const QSize size = reducedSize(full);
    if (size.isEmpty())
        return Reduced{QImage(), full};
    return Reduced{renderer.render(size, Qt::white), full};
}

std::optional<QImage> ThumbnailMaker::loadIcon(const QByteArray &data) const
{
    if (JpegEighth::looksLikeJpeg(data)) {
        const std::optional<QImage> picture = decodeJpeg(data, JpegEighth::fullSize(data), IconSize);
        if (!picture)
            return std::nullopt;
        if (!picture->isNull())
            return render(AreaAverage::scaled(*picture, IconSize), IconSize);
    }
    BytesReader reader(data);
    const QSize first = reader->size();
    if (first.isValid() && (!plausibleSize(first) || !fitsDecodeBudget(first)))
        return std::nullopt;

    // An icon file holds several sizes: take the one nearest the wanted size.
    const QByteArray format = reader->format();
    const bool iconFile = format == "ico" || format == "cur";
    const int count = iconFile ? qMax(1, reader->imageCount()) : 1;
    const auto distance = [](const QImage &image) {
        return qAbs(image.width() - IconSize.width()) + qAbs(image.height() - IconSize.height());
    };
    QImage best;
    for (int i = 0; i < count; ++i) {
        QImage candidate;
        if ((i > 0 && !reader->jumpToImage(i)) || !reader->read(&candidate) || candidate.isNull())
            break;
        if (best.isNull() || distance(candidate) < distance(best))
            best = candidate;
    }
    if (best.isNull())
        return std::nullopt;
    return render(AreaAverage::scaled(best, IconSize), IconSize);
}

QImage ThumbnailMaker::render(const QImage &picture, QSize pictureSize) const
{
    QImage box(ThumbnailGeometry::BoxSize, QImage::Format_ARGB32_Premultiplied);
    box.fill(m_back);
    const QRect place = ThumbnailGeometry::imageRect(pictureSize);
    if (place.isEmpty())
        return box;

    QPainter painter(&box);
    const QImage image = picture.size() == place.size() ? picture : AreaAverage::scaled(picture, place.size());
    painter.drawImage(place.topLeft(), image);

    // A frame that touches the picture on all four sides.
    const QRect frame = place.adjusted(-1, -1, 1, 1);
    painter.fillRect(frame.left(), frame.top(), frame.width(), 1, m_fore);
    painter.fillRect(frame.left(), frame.bottom(), frame.width(), 1, m_fore);
    painter.fillRect(frame.left(), frame.top(), 1, frame.height(), m_fore);
    painter.fillRect(frame.right(), frame.top(), 1, frame.height(), m_fore);
    return box;
}
