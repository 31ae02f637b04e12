#include "photos/JpegEighth.h"

#include <QDeadlineTimer>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace JpegEighth {

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// libjpeg goes on after data that ends early, at the end of the file or of a
// scan, as if the rest were grey; a thumbnail of a half-read picture is no
// thumbnail, so those warnings end the decode.
void stopWhereDataEnds(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        leave(info);
}

void quietOutput(j_common_ptr)
{ }

void prepare(jpeg_decompress_struct &info, ErrorManager &errors)
{
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.emit_message = stopWhereDataEnds;
    errors.base.output_message = quietOutput;
    jpeg_create_decompress(&info);
}

void setSource(jpeg_decompress_struct &info, const QByteArray &data)
{
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
}

// Every coefficient the reduced inverse DCT of each component reads has
// arrived in at least its first scan: the DC alone for a 1 x 1 block, and
// for subsampled colour, scaled to 2 x 2, the first three AC coefficients
// too (zigzag positions 1, 2 and 4).
bool haveNeededScans(const jpeg_decompress_struct &info)
{
    static const int forOne[] = {0};
    static const int forTwo[] = {0, 1, 2, 4};
    for (int c = 0; c < info.num_components; ++c) {
        const int scaled = info.comp_info[c].DCT_scaled_size;
        if (scaled > 2)
            return false;
        const auto check = [&](const auto &positions) {
            for (int z : positions) {
                if (info.coef_bits[c][z] < 0)
                    return false;
            }
            return true;
        };
        if (!(scaled == 1 ? check(forOne) : check(forTwo)))
            return false;
    }
    return true;
}

// Reads scans until those the output needs have begun; false when the
// budget runs out first.
bool consumeNeededScans(jpeg_decompress_struct &info, const Budget &budget, const QDeadlineTimer &deadline)
{
    while (!haveNeededScans(info)) {
        if (info.input_scan_number > budget.scans || deadline.hasExpired())
            return false;
        const int status = jpeg_consume_input(&info);
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED)
            break;
    }
    return true;
}

bool fitsBudget(qint64 width, qint64 height, const Budget &budget)
{
    return width > 0 && height > 0 && width * height * 4 <= budget.memoryBytes;
}

} // namespace

bool looksLikeJpeg(const QByteArray &data)
{
    return data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

QSize fullSize(const QByteArray &data)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    prepare(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QSize();
    }
    setSource(info, data);
    jpeg_read_header(&info, TRUE);
    const QSize size(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    return size;
}

Decoded decodeScaled(const QByteArray &data, int divisor, const Budget &budget)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    const QDeadlineTimer deadline(budget.milliseconds);
    // Allocated before the jump point so that its address stays valid after one.
    const auto result = std::make_unique<Decoded>();
    const auto refuse = [&] {
        jpeg_destroy_decompress(&info);
        return Decoded{QImage(), true};
    };
    prepare(info, errors);
    if (setjmp(errors.jump))
        return refuse();
    // Beyond this libjpeg has no backing store and fails instead of allocating.
    info.mem->max_memory_to_use = budget.memoryBytes;
    setSource(info, data);
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Decoded();
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(divisor);
    info.out_color_space = JCS_EXT_BGRX;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.buffered_image = info.progressive_mode;
    // Smoothing would guess the missing detail and blur the block means.
    info.do_block_smoothing = FALSE;
    jpeg_calc_output_dimensions(&info);
    if (!fitsBudget(info.output_width, info.output_height, budget))
        return refuse();
    jpeg_start_decompress(&info);
    result->image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (result->image.isNull())
        return refuse();
    if (info.buffered_image) {
        if (!consumeNeededScans(info, budget, deadline))
            return refuse();
        jpeg_start_output(&info, info.input_scan_number);
    }
    while (info.output_scanline < info.output_height) {
        if (deadline.hasExpired())
            return refuse();
        JSAMPROW row = result->image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Finishing the output would read on into scans that are not needed.
    jpeg_destroy_decompress(&info);
    return *result;
}

QImage decode(const QByteArray &data)
{
    return decodeScaled(data, 8).image;
}

} // namespace JpegEighth
