#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// What a JPEG's EXIF block says about showing the picture: how the camera
// was held (the orientation tag) and the small picture it embedded for
// previews. Read through libexif.
namespace JpegExif {

struct Info
{
    // 1 to 8 as the EXIF orientation tag counts: 1 is upright as stored,
    // 6 is turned a quarter clockwise to be shown, and so on.
    int orientation = 1;
    // The embedded thumbnail's JPEG bytes; empty when there is none.
    QByteArray thumbnail;
};

// Nothing is found (orientation 1, no thumbnail) in data without EXIF.
Info read(const QByteArray &jpegData);

// A picture stored with the given orientation, turned upright.
QImage upright(const QImage &stored, int orientation);
// The size a picture stored at storedSize has upright.
QSize uprightSize(QSize storedSize, int orientation);

} // namespace JpegExif
