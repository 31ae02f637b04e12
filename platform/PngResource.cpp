#include "platform/PngResource.h"

#include <QFile>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace PngResource {

namespace {

struct ByteReader
{
    const QByteArray &bytes;
    qsizetype offset = 0;
};

void readBytes(png_structp png, png_bytep into, png_size_t length)
{
    auto *reader = static_cast<ByteReader *>(png_get_io_ptr(png));
    if (length > size_t(reader->bytes.size() - reader->offset))
        png_error(png, "truncated");
    std::memcpy(into, reader->bytes.constData() + reader->offset, length);
    reader->offset += qsizetype(length);
}

// Every kind of PNG comes out as 8-bit blue, green, red, alpha: the bytes of
// QImage's 32-bit formats on this machine. Without an alpha channel or a
// transparent colour it is opaque, as Qt's own reader makes it.
bool expandToBgra(png_structp png, png_infop info)
{
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const png_byte colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return alpha;
}

// libpng gives up on a broken picture by jumping back to where the step
// began; nothing that needs destroying is made inside a step.
[[noreturn]] void giveUp(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

bool readHeader(png_structp png, png_infop info, bool *alpha)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    *alpha = expandToBgra(png, info);
    return true;
}

bool readRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

QImage decode(png_structp png, png_infop info)
{
    bool alpha = false;
    if (!readHeader(png, info, &alpha))
        return QImage();
    QImage picture(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)),
                   alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    std::vector<png_bytep> rows(size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows[size_t(y)] = picture.scanLine(y);
    return readRows(png, rows.data()) ? picture : QImage();
}

// Null when the bytes are not a PNG picture libpng can read.
QImage decode(const QByteArray &bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8))
        return QImage();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, giveUp, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ByteReader reader{bytes};
    QImage picture;
    if (info) {
        png_set_read_fn(png, &reader, readBytes);
        picture = decode(png, info);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return picture;
}

} // namespace

QPixmap pixmap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QPixmap();
    return QPixmap::fromImage(decode(file.readAll()));
}

QIcon icon(const QString &path)
{
    const QPixmap picture = pixmap(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

} // namespace PngResource
