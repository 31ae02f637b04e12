#include "metafile/MetafileConverter.h"

#include "metafile/EmfRecordCheck.h"
#include "metafile/WmfNormalizer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>

#include <cstdlib>
#include <cstring>
#include <vector>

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

// libwmf opens its Times face for every picture, text or none, and a Type 1
// font takes FreeType longer to open than the whole of a small picture takes
// to draw. The standard faces are taken from their TrueType twins instead,
// where they are installed; they are the fonts the documents show too.
class StandardFaces
{
public:
    StandardFaces()
    {
        const char *const faces[][2] = {
            {"Times-Roman", "LiberationSerif-Regular"},   {"Times-Italic", "LiberationSerif-Italic"},
            {"Times-Bold", "LiberationSerif-Bold"},       {"Times-BoldItalic", "LiberationSerif-BoldItalic"},
            {"Helvetica", "LiberationSans-Regular"},      {"Helvetica-Oblique", "LiberationSans-Italic"},
            {"Helvetica-Bold", "LiberationSans-Bold"},    {"Helvetica-BoldOblique", "LiberationSans-BoldItalic"},
            {"Courier", "LiberationMono-Regular"},        {"Courier-Oblique", "LiberationMono-Italic"},
            {"Courier-Bold", "LiberationMono-Bold"},      {"Courier-BoldOblique", "LiberationMono-BoldItalic"},
        };
        for (const auto &face : faces) {
            const QByteArray file = QByteArray(FontFolder) + face[1] + ".ttf";
            if (QFileInfo::exists(QString::fromLatin1(file))) {
                m_names.append(face[0]);
                m_files.append(file);
            }
        }
        // The mappings point into the lists, which are complete by now.
        for (qsizetype i = 0; i < m_files.size(); ++i)
            m_mappings.push_back(mapping(m_names[i].data(), m_files[i].data()));
        m_mappings.push_back(mapping(nullptr, nullptr));
    }

    bool any() const { return m_mappings.size() > 1; }
    wmfMapping *mappings() { return m_mappings.data(); }

private:
    static wmfMapping mapping(char *name, char *file)
    {
        wmfMapping entry;
        std::memset(&entry, 0, sizeof entry);
        entry.name = name;
        entry.mapping = file;
        return entry;
    }

    static constexpr char FontFolder[] = "/usr/share/fonts/truetype/liberation/";
    QList<QByteArray> m_names;
    QList<QByteArray> m_files;
    std::vector<wmfMapping> m_mappings;
};

StandardFaces &standardFaces()
{
    static StandardFaces faces;
    return faces;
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
        unsigned long flags =
            WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (standardFaces().any()) {
            options.font.ps = standardFaces().mappings();
            flags |= WMF_OPT_FONTMAP;
        }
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
    // libwmf frames what it finds drawn; Windows frames the window, so a
    // drawing that leaves part of it empty keeps its place and its shape.
    const QSizeF frame = WmfNormalizer::windowFrame(bytes);
    if (!frame.isEmpty()) {
        bounds.TL = {0, 0};
        bounds.BR = {float(frame.width()), float(frame.height())};
    }
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_display_size(API, &width, &height, PixelsPerInch, PixelsPerInch) != wmf_E_None)
        return {};
    if (const QSize own = WmfNormalizer::ownSize(bytes, PixelsPerInch); !own.isEmpty()) {
        width = unsigned(own.width());
        height = unsigned(own.height());
    }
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
