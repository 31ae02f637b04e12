#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Turns one picture file into its 64 x 64 thumbnail: the picture scaled into
// the place ThumbnailGeometry gives it, on the box's back colour, with a frame
// in the fore colour one pixel outside it. Safe to use on worker threads.
class ThumbnailMaker
{
public:
    // Icons and cursors arrive at the large shell-icon size.
    static constexpr QSize IconSize{32, 32};
    // Pictures whose header claims more than this are refused.
    static constexpr int MaxPixels = 64 * 1024 * 1024;
    // What one decode may hold: the file's bytes, and the picture where the
    // decoder cannot scale while decoding (four bytes a pixel).
    static constexpr qint64 MaxDecodeBytes = 96 * 1024 * 1024;
    // Below 50 the JPEG reader uses its fast inverse DCT and plain upsampling.
    static constexpr int FastDecodeQuality = 40;

    // The side of the reduced picture that thumbnails are made from, which is
    // also the size the shared cache keeps ("normal").
    static constexpr int ReducedSide = 128;

    // Which decoder made a thumbnail.
    enum class Decoder { None, ScaledJpeg, EmbeddedThumbnail, ImageReader, Icon, Metafile };

    // A picture scaled down to fit within ReducedSide, never enlarged, with
    // the size of the full picture it was made from; both upright as the
    // JPEG's orientation tag says.
    struct Reduced
    {
        QImage image;
        QSize pictureSize;
    };

    ThumbnailMaker(const QColor &back, const QColor &fore);

    // Names that contain ".ico" or ".cur" anywhere load the icon way.
    static bool loadsAsIcon(const QString &fileName);

    // The thumbnail of the file, or nothing when it does not load as a picture
    // within its budget or is no plain file. usedDecoder, when given, tells
    // which decoder made it.
    std::optional<QImage> fromFile(const QString &path, bool asIcon, Decoder *usedDecoder = nullptr) const;

    // The picture of a file that loads the plain way (not as an icon),
    // reduced; nothing when it does not load within its budget.
    std::optional<Reduced> reducedFromFile(const QString &path, Decoder *usedDecoder = nullptr) const;
    // The size a picture of the given size is reduced to.
    static QSize reducedSize(QSize pictureSize);

    // The thumbnail of a picture whose full size is pictureSize; picture may
    // be a reduced decode of it.
    QImage render(const QImage &picture, QSize pictureSize) const;

private:
    std::optional<QImage> loadIcon(const QByteArray &data) const;
    static std::optional<Reduced> loadPicture(const QByteArray &data, Decoder *usedDecoder);
    static std::optional<Reduced> loadJpeg(const QByteArray &data, Decoder *usedDecoder);
    static std::optional<Reduced> loadMetafile(const QByteArray &data);
    // A JPEG of the given full size decoded at the smallest size libjpeg can
    // give that still covers target; a null image for a JPEG left to others.
    static std::optional<QImage> decodeJpeg(const QByteArray &data, QSize full, QSize target);
    static std::optional<Reduced> readPicture(const QByteArray &data);
    static Reduced reduce(const QImage &picture, QSize pictureSize);

    QColor m_back;
    QColor m_fore;
};
