#include "metafile/MetafileRenderer.h"

#include "metafile/MetafileConverter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>

#include <atomic>

namespace {

std::atomic<MetafileRenderer::Converter> inProcessConverter{nullptr};

const char HelperName[] = "tarvelin-metafile";

QByteArray convertInHelper(const QByteArray &metafile, QSize size)
{
    const QString program = MetafileRenderer::helperPath();
    if (program.isEmpty())
        return {};
    QStringList arguments;
    if (size.isValid())
        arguments << QString::number(size.width()) << QString::number(size.height());
    QProcess helper;
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(program, arguments);
    if (!helper.waitForStarted(MetafileRenderer::TimeoutMilliseconds))
        return {};
    helper.write(metafile);
    helper.closeWriteChannel();
    if (!helper.waitForFinished(MetafileRenderer::TimeoutMilliseconds)) {
        helper.kill();
        helper.waitForFinished();
        return {};
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
        return {};
    const QByteArray drawing = helper.readAllStandardOutput();
    return drawing.size() <= MetafileConverter::MaxOutputBytes ? drawing : QByteArray();
}

QByteArray convert(const QByteArray &metafile, QSize size = QSize())
{
    if (MetafileConverter::kindOf(metafile) == MetafileConverter::Kind::None
        || metafile.size() > MetafileConverter::MaxMetafileBytes)
        return {};
    if (const MetafileRenderer::Converter converter = inProcessConverter.load())
        return converter(metafile, size);
    return convertInHelper(metafile, size);
}

QImage pngImage(const QByteArray &png)
{
    QImage image;
    if (!png.startsWith("\x89PNG") || !image.loadFromData(png, "PNG"))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void MetafileRenderer::convertInProcess(Converter converter)
{
    inProcessConverter.store(converter);
}

MetafileRenderer::MetafileRenderer(const QByteArray &metafile)
    : m_metafile(metafile)
{
    const QByteArray drawing = convert(metafile);
    if (drawing.isEmpty())
        return;
    if (MetafileConverter::kindOf(metafile) == MetafileConverter::Kind::Wmf) {
        m_wmf = pngImage(drawing);
        return;
    }
    m_svg = std::make_unique<QSvgRenderer>(drawing);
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
    if (size == m_wmf.size())
        return m_wmf;
    const QImage redrawn = pngImage(convert(m_metafile, size));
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
    painter.drawRect(0, 0, drawn.width() - 1, drawn.height() - 1);
    return image;
}

QSize MetafileRenderer::drawableSize(QSize size)
{
    if (size.isEmpty())
        return {};
    if (size.width() <= MaxSide && size.height() <= MaxSide)
        return size;
    return size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString MetafileRenderer::helperPath()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        candidates << programFolder + u'/' + QLatin1String(HelperName)
                   << programFolder + QLatin1String("/../libexec/tarvelin/") + QLatin1String(HelperName);
    }
#ifdef TARVELIN_METAFILE_HELPER
    // Tests and benchmarks run from folders of their own inside the build.
    candidates << QStringLiteral(TARVELIN_METAFILE_HELPER);
#endif
    for (const QString &candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}
