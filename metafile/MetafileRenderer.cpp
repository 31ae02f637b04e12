/*
 * Turns a metafile into a drawable picture. The helper's output is kept either as a QSvgRenderer,
 * for an EMF's SVG, or as a QImage, for a WMF's PNG. render paints whichever is held onto an image
 * at most MaxSide a side. A WMF asked for at a size other than its own is converted again at that
 * size rather than stretched.
 */
#include "metafile/MetafileRenderer.h"

#include "metafile/MetafileConverter.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

QByteArray convert(const QByteArray &metafile, QSize size = QSize())
{
    QByteArray drawing;
    // There is a single job and no cancel check, so the callback runs once, and a failed
    // conversion leaves drawing empty.
    MetafileHelper::convert({{metafile, size}}, [&drawing](qsizetype, const QByteArray &made) { drawing = made; });
    return drawing;
}

QImage pngImage(const QByteArray &png)
{
    QImage image;
    // The signature prefix is checked before decoding, so only PNG data is decoded.
    if (!png.startsWith("\x89PNG") || !image.loadFromData(png, "PNG"))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void MetafileRenderer::convertInProcess(Converter converter)
{
    MetafileHelper::convertInProcess(converter);
}

MetafileRenderer::MetafileRenderer(const QByteArray &metafile)
    : MetafileRenderer(metafile, convert(metafile))
{
}

MetafileRenderer::MetafileRenderer(const QByteArray &metafile, const QByteArray &drawing)
    : m_metafile(metafile)
{
    take(drawing);
}

void MetafileRenderer::take(const QByteArray &drawing)
{
    if (drawing.isEmpty())
        return;
    // The kind comes from the metafile's header, and anything not a WMF is handed to the SVG
    // renderer.
    if (MetafileConverter::kindOf(m_metafile) == MetafileConverter::Kind::Wmf) {
        m_wmf = pngImage(drawing);
        return;
    }
    m_svg = std::make_unique<QSvgRenderer>(drawing);
    // An SVG that parses but has an empty default size is dropped. isValid then stays false, and
    // defaultSize never reports an empty SVG size.
    if (!m_svg->isValid() || m_svg->defaultSize().isEmpty())
        m_svg.reset();
}

MetafileRenderer::~MetafileRenderer() = default;

bool MetafileRenderer::isValid() const
{
    return m_svg != nullptr || !m_wmf.isNull();
}

QSize MetafileRenderer::defaultSize() const
{
    if (m_svg)
        return m_svg->defaultSize();
    return m_wmf.isNull() ? QSize() : m_wmf.size();
}

QImage MetafileRenderer::render(QSize size, const QColor &background) const
{
    // For example, 8000x2000 is clamped to 4096x1024 before the image is allocated.
    const QSize drawn = drawableSize(size);
    if (!isValid() || drawn.isEmpty())
        return {};
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    if (m_svg) {
        painter.setRenderHint(QPainter::Antialiasing);
        m_svg->render(&painter, QRectF(QPointF(0, 0), drawn));
    } else {
        painter.drawImage(0, 0, drawnWmf(drawn));
    }
    return image;
}

// Drawn again at the new size, so lines stay sharp; should that fail, the
// picture at its own size is scaled.
QImage MetafileRenderer::drawnWmf(QSize size) const
{
    // Matching the stored size needs no second trip through the helper.
    if (size == m_wmf.size())
        return m_wmf;
    const QImage redrawn = pngImage(convert(m_metafile, size));
    // A failed or wrong-sized redraw comes back with another size and falls through to scaling.
    if (redrawn.size() == size)
        return redrawn;
    return m_wmf.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage MetafileRenderer::emptyFrame(QSize size)
{
    const QSize drawn = drawableSize(size);
    if (drawn.isEmpty())
        return {};
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    // The frame is one pixel short on each side, so its right and bottom edges fall inside the
    // image.
    painter.drawRect(0, 0, drawn.width() - 1, drawn.height() - 1);
    return image;
}

QSize MetafileRenderer::drawableSize(QSize size)
{
    if (size.isEmpty())
        return {};
    if (size.width() <= MaxSide && size.height() <= MaxSide)
        return size;
    // expandedTo keeps very thin shapes visible: 100000x1 scales to 4096x0 and becomes 4096x1.
    return size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString MetafileRenderer::helperPath()
{
    return MetafileHelper::program();
}
