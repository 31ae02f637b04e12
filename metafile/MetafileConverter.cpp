#include "metafile/MetafileConverter.h"

#include "metafile/EmfRecordCheck.h"
#include "metafile/WmfNormalizer.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

namespace {

constexpr double PixelsPerInch = 96.0;

// libwmf keeps its own list of what it allocates and frees it all when the
// API is destroyed; counting here lets one picture's total be capped. Each
// block carries its size in front of it.
struct WmfHeap
{
    qsizetype used = 0;
    QElapsedTimer clock;
};

constexpr size_t BlockHeader = alignof(std::max_align_t);

size_t &blockSize(void *block)
{
    return *static_cast<size_t *>(block);
}

void *wmfAllocate(void *context, size_t size)
{
    auto *heap = static_cast<WmfHeap *>(context);
    if (size > size_t(MetafileConverter::MaxWmfHeapBytes - heap->used))
        return nullptr;
    void *block = std::malloc(size + BlockHeader);
    if (!block)
        return nullptr;
    blockSize(block) = size;
    heap->used += qsizetype(size);
    return static_cast<char *>(block) + BlockHeader;
}

void wmfFree(void *context, void *memory)
{
    if (!memory)
        return;
    void *block = static_cast<char *>(memory) - BlockHeader;
    static_cast<WmfHeap *>(context)->used -= qsizetype(blockSize(block));
    std::free(block);
}

void *wmfReallocate(void *context, void *memory, size_t size)
{
    if (!memory)
        return wmfAllocate(context, size);
    if (size == 0) {
        wmfFree(context, memory);
        return nullptr;
    }
    void *fresh = wmfAllocate(context, size);
    if (!fresh)
        return nullptr;
    void *block = static_cast<char *>(memory) - BlockHeader;
    std::memcpy(fresh, memory, qMin(size, blockSize(block)));
    wmfFree(context, memory);
    return fresh;
}

// Called by libwmf as it plays the records: non-zero stops it.
int wmfPastDeadline(void *context, float)
{
    return static_cast<WmfHeap *>(context)->clock.hasExpired(MetafileConverter::MaxWmfMilliseconds) ? 1 : 0;
}

class WmfApi
{
public:
    explicit WmfApi(WmfHeap *heap)
    {
        wmfAPI_Options options;
        std::memset(&options, 0, sizeof options);
        options.context = heap;
        options.malloc = wmfAllocate;
        options.realloc = wmfReallocate;
        options.free = wmfFree;
        options.function = wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None)
            m_api = nullptr;
        else
            wmf_status_function(m_api, heap, wmfPastDeadline);
    }
    ~WmfApi()
    {
        if (m_api)
            wmf_api_destroy(m_api);
    }
    WmfApi(const WmfApi &) = delete;
    WmfApi &operator=(const WmfApi &) = delete;

    wmfAPI *get() const { return m_api; }

private:
    wmfAPI *m_api = nullptr;
};

int appendTo(void *context, char *buffer, int length)
{
    static_cast<QByteArray *>(context)->append(buffer, length);
    return length;
}

// libwmf's own raster layer keeps every colour exact (its SVG layer rounds
// them to the nearest colour name) and draws without smoothing, as Windows
// plays a metafile.
QByteArray wmfToPng(const QByteArray &metafile, QSize size)
{
    WmfHeap heap;
    heap.clock.start();
    const WmfApi api(&heap);
    wmfAPI *API = api.get();
    if (!API)
        return {};
    // libwmf reads from the buffer only, but its interface wants it writable.
    QByteArray bytes = WmfNormalizer::normalized(metafile);
    wmfD_Rect bounds;
    if (wmf_mem_open(API, reinterpret_cast<unsigned char *>(bytes.data()), long(bytes.size())) != wmf_E_None
        || wmf_scan(API, 0, &bounds) != wmf_E_None)
        return {};
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_display_size(API, &width, &height, PixelsPerInch, PixelsPerInch) != wmf_E_None)
        return {};
    if (size.isValid()) {
        width = unsigned(size.width());
        height = unsigned(size.height());
    }
    if (width == 0 || height == 0 || width > MetafileConverter::MaxSide || height > MetafileConverter::MaxSide)
        return {};

    wmf_gd_t *gd = WMF_GD_GetData(API);
    if (!(gd->flags & WMF_GD_SUPPORTS_PNG))
        return {};
    QByteArray png;
    gd->type = wmf_gd_png;
    gd->width = width;
    gd->height = height;
    gd->bbox = bounds;
    // With a buffer of its own, libwmf hands the PNG to the sink.
    gd->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    gd->sink.context = &png;
    gd->sink.function = appendTo;
    if (wmf_play(API, 0, &bounds) != wmf_E_None)
        return {};
    return png;
}

QByteArray emfToSvg(const QByteArray &metafile)
{
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    char noNamespace[] = "";
    options.nameSpace = noNamespace;
    options.svgDelimiter = true;
    // EMF+ records repeat the drawing for newer readers, and libemf2svg's
    // reading of them is where fuzzing found it freeing memory twice: the
    // plain EMF records that stand beside them are drawn instead.
    options.emfplus = false;
    QByteArray bytes = EmfRecordCheck::checked(metafile);
    if (bytes.isEmpty())
        return {};
    char *text = nullptr;
    size_t length = 0;
    const int done = emf2svg(bytes.data(), size_t(bytes.size()), &text, &length, &options);
    QByteArray svg;
    if (done && text)
        svg = QByteArray(text, qsizetype(length));
    std::free(text);
    return svg;
}

} // namespace

QByteArray MetafileConverter::convert(const QByteArray &metafile, QSize size)
{
    if (metafile.size() > MaxMetafileBytes)
        return {};
    QByteArray drawing;
    switch (kindOf(metafile)) {
    case Kind::Wmf:
        drawing = wmfToPng(metafile, size);
        break;
    case Kind::Emf:
        drawing = emfToSvg(metafile);
        break;
    case Kind::None:
        break;
    }
    return drawing.size() <= MaxOutputBytes ? drawing : QByteArray();
}
