/*
 * Reads a JPEG's EXIF block with libexif to get its orientation and embedded thumbnail, then turns
 * pictures and sizes upright by that orientation. The ExifData is released by the unique_ptr's
 * deleter on every return.
 */
#include "photos/JpegExif.h"

#include <QTransform>

#include <libexif/exif-data.h>

#include <memory>

namespace JpegExif {

namespace {

struct ExifDataUnref
{
    // Releases the block through libexif's reference count instead of deleting it.
    void operator()(ExifData *data) const { exif_data_unref(data); }
};

// Orientations 5 to 8 lie on their side as stored.
bool turnsAQuarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

int orientationOf(ExifData *data)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // A missing, mistyped or too-short tag counts as upright, and so does a value outside 1 to 8.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return 1;
    // Multi-byte values follow the block's own byte order, which may be either.
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data));
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

} // namespace

Info read(const QByteArray &jpegData)
{
    Info info;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data)
        return info;
    // Only read: the block is not completed with the tags the standard asks
    // for, and maker notes are left as they are.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(jpegData.constData()),
                        static_cast<unsigned int>(jpegData.size()));
    // The orientation is taken even when the load found nothing, and then comes out as 1.
    info.orientation = orientationOf(data.get());
    // The embedded thumbnail's bytes are copied into the QByteArray, so they outlive the block
    // freed on return.
    if (data->data && data->size > 0)
        info.thumbnail = QByteArray(reinterpret_cast<const char *>(data->data), int(data->size));
    return info;
}

QImage upright(const QImage &stored, int orientation)
{
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.transformed(QTransform().rotate(180));
    case 4:
        return stored.mirrored(false, true);
    case 5:
        // Orientations 5 and 7 each combine a quarter turn with a horizontal mirror.
        return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return stored.transformed(QTransform().rotate(90));
    case 7:
        return stored.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

QSize uprightSize(QSize storedSize, int orientation)
{
    return turnsAQuarter(orientation) ? storedSize.transposed() : storedSize;
}

} // namespace JpegExif
