#include "photos/ThumbnailMaker.h"

#include "photos/AreaAverage.h"
#include "photos/JpegEighth.h"
#include "photos/ThumbnailGeometry.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace {

// The smallest decode the reader's own scaling can give cheaply (JPEG scales
// by 1/2, 1/4 or 1/8 while decoding) that still covers the target size. The
// size is rounded down so that the reader picks that very divisor.
QSize reducedDecodeSize(QSize full, QSize target)
{
    for (int divisor : {8, 4, 2}) {
        const QSize reduced(full.width() / divisor, full.height() / divisor);
        if (reduced.width() >= target.width() && reduced.height() >= target.height())
            return reduced;
    }
    return full;
}

bool plausibleSize(QSize size)
{
    return size.width() > 0 && size.height() > 0
           && qint64(size.width()) * size.height() <= ThumbnailMaker::MaxPixels;
}

} // namespace

ThumbnailMaker::ThumbnailMaker(const QColor &back, const QColor &fore)
    : m_back(back)
    , m_fore(fore)
{
}

bool ThumbnailMaker::loadsAsIcon(const QString &fileName)
{
    const QString lower = fileName.toLower();
    return lower.contains(QLatin1String(".ico")) || lower.contains(QLatin1String(".cur"));
}

std::optional<QImage> ThumbnailMaker::fromFile(const QString &path, bool asIcon) const
{
    return asIcon ? loadIcon(path) : loadPicture(path);
}

std::optional<QImage> ThumbnailMaker::loadJpegAtEighth(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !JpegEighth::looksLikeJpeg(file.peek(3)))
        return std::nullopt;
    const QByteArray data = file.readAll();
    const QSize full = JpegEighth::fullSize(data);
    if (!full.isValid() || !plausibleSize(full))
        return std::nullopt;
    const QRect place = ThumbnailGeometry::imageRect(full);
    if (full.width() / 8 < place.width() || full.height() / 8 < place.height())
        return std::nullopt;
    const QImage picture = JpegEighth::decode(data);
    if (picture.isNull())
        return std::nullopt;
    return render(picture, full);
}

std::optional<QImage> ThumbnailMaker::loadPicture(const QString &path) const
{
    if (auto thumbnail = loadJpegAtEighth(path))
        return thumbnail;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (full.isValid() && !plausibleSize(full))
        return std::nullopt;
    const QRect place = ThumbnailGeometry::imageRect(full);
    if (full.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize) && place.isValid()) {
        const QSize reduced = reducedDecodeSize(full, place.size());
        if (reduced != full) {
            reader.setScaledSize(reduced);
            // The fast decoder path: the area averaging after it evens out
            // the difference at thumbnail size.
            reader.setQuality(FastDecodeQuality);
        }
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return std::nullopt;
    return render(picture, full.isValid() ? full : picture.size());
}

std::optional<QImage> ThumbnailMaker::loadIcon(const QString &path) const
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize first = reader.size();
    if (first.isValid() && !plausibleSize(first))
        return std::nullopt;

    // An icon file holds several sizes: take the one nearest the wanted size.
    const QByteArray format = reader.format();
    const bool iconFile = format == "ico" || format == "cur";
    const int count = iconFile ? qMax(1, reader.imageCount()) : 1;
    const auto distance = [](const QImage &image) {
        return qAbs(image.width() - IconSize.width()) + qAbs(image.height() - IconSize.height());
    };
    QImage best;
    for (int i = 0; i < count; ++i) {
        QImage candidate;
        if ((i > 0 && !reader.jumpToImage(i)) || !reader.read(&candidate) || candidate.isNull())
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
