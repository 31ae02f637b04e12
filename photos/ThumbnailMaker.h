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
    // Pictures whose full size would need more than this are refused.
    static constexpr int MaxPixels = 64 * 1024 * 1024;
    // Below 50 the JPEG reader uses its fast inverse DCT and plain upsampling.
    static constexpr int FastDecodeQuality = 40;

    ThumbnailMaker(const QColor &back, const QColor &fore);

    // Names that contain ".ico" or ".cur" anywhere load the icon way.
    static bool loadsAsIcon(const QString &fileName);

    // The thumbnail of the file, or nothing when it does not load as a picture.
    std::optional<QImage> fromFile(const QString &path, bool asIcon) const;

    // The thumbnail of a picture whose full size is pictureSize; picture may
    // be a reduced decode of it.
    QImage render(const QImage &picture, QSize pictureSize) const;

private:
    std::optional<QImage> loadIcon(const QString &path) const;
    std::optional<QImage> loadPicture(const QString &path) const;
    // Large JPEGs: straight at one eighth of their size.
    std::optional<QImage> loadJpegAtEighth(const QString &path) const;

    QColor m_back;
    QColor m_fore;
};
