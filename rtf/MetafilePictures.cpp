#include "rtf/MetafilePictures.h"

#include "metafile/MetafileDrawer.h"
#include "metafile/MetafileRenderer.h"
#include "rtf/RtfMetafile.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QCryptographicHash>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtMath>

namespace {

const char WaitingKey[] = "tarvelin-metafile";
const char WaitingValue[] = "waiting";
// Drawn pictures kept for documents opened later, by their pixels' bytes.
constexpr qsizetype CacheBytes = 64 * 1024 * 1024;
// Pictures that come in within this time show with one repaint: on a
// display each repaint of the window costs about as much as drawing a small
// picture does.
constexpr int RepaintMilliseconds = 40;

QCache<QByteArray, QImage> &drawnPictures()
{
    static QCache<QByteArray, QImage> cache(CacheBytes);
    return cache;
}

void remember(const QByteArray &key, const QImage &image)
{
    drawnPictures().insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

// A picture without a size of its own in the document is drawn at its
// metafile's own size (0 x 0 here), and the layout then takes the image's.
QSize drawnSize(const QTextImageFormat &format)
{
    if (format.width() <= 0 || format.height() <= 0)
        return QSize(0, 0);
    return MetafileRenderer::drawableSize(QSize(qCeil(format.width()), qCeil(format.height())));
}

QByteArray keyOf(const QByteArray &metafile, QSize size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(metafile);
    const QByteArray drawnAt = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
    hash.addData(drawnAt);
    return hash.result();
}

} // namespace

// Every waiting picture of a document, one entry per distinct metafile and
// size, with the names of the resources that show it.
struct MetafilePictures::Waiting
{
    QList<MetafileHelper::Job> jobs;
    QList<QStringList> names;
    QList<QByteArray> keys;
    bool ownSizes = false;

    explicit Waiting(const QTextDocument &document)
    {
        QHash<QByteArray, qsizetype> jobOfKey;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat())
                    add(document, format.toImageFormat(), jobOfKey);
            }
        }
    }

    void add(const QTextDocument &document, const QTextImageFormat &format, QHash<QByteArray, qsizetype> &jobOfKey)
    {
        const QVariant shown = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
        if (!isPlaceholder(shown.value<QImage>()))
            return;
        const std::optional<RtfMetafile> metafile = RtfMetafile::from(format);
        if (!metafile)
            return;
        const QSize size = drawnSize(format);
        const QByteArray key = keyOf(metafile->data, size);
        const auto found = jobOfKey.constFind(key);
        if (found != jobOfKey.constEnd()) {
            names[*found].append(format.name());
            return;
        }
        jobOfKey.insert(key, jobs.size());
        jobs.append({metafile->data, size.isEmpty() ? QSize() : size});
        names.append({format.name()});
        keys.append(key);
        ownSizes = ownSizes || size.isEmpty();
    }
};

MetafilePictures::MetafilePictures(QObject *parent)
    : QObject(parent)
    , m_drawer(new MetafileDrawer(this))
{
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(RepaintMilliseconds);
    connect(&m_repaint, &QTimer::timeout, this, &MetafilePictures::repaint);
    connect(m_drawer, &MetafileDrawer::drawn, this, &MetafilePictures::swapIn);
    connect(m_drawer, &MetafileDrawer::finished, this, [this] {
        m_repaint.stop();
        refresh();
        emit finished();
    });
}

MetafilePictures::~MetafilePictures() = default;

void MetafilePictures::drawPending(QTextDocument *document)
{
    cancel();
    m_document = document;
    if (!m_document)
        return;
    Waiting waiting(*m_document);
    QList<MetafileHelper::Job> toDraw;
    for (qsizetype i = 0; i < waiting.jobs.size(); ++i) {
        if (const QImage *drawn = drawnPictures().object(waiting.keys.at(i))) {
            for (const QString &name : std::as_const(waiting.names.at(i)))
                m_document->addResource(QTextDocument::ImageResource, QUrl(name), *drawn);
            continue;
        }
        toDraw.append(waiting.jobs.at(i));
        m_names.append(waiting.names.at(i));
        m_keys.append(waiting.keys.at(i));
    }
    m_ownSizes = waiting.ownSizes;
    if (toDraw.size() < waiting.jobs.size())
        refresh();
    if (toDraw.isEmpty()) {
        emit finished();
        return;
    }
    m_drawer->draw(toDraw);
}

void MetafilePictures::cancel()
{
    m_drawer->cancel();
    m_repaint.stop();
    m_names.clear();
    m_keys.clear();
}

bool MetafilePictures::isDrawing() const
{
    return m_drawer->isDrawing();
}

void MetafilePictures::drawNow(QTextDocument *document)
{
    MetafilePictures pictures;
    pictures.m_document = document;
    const Waiting waiting(*document);
    pictures.m_names = waiting.names;
    pictures.m_keys = waiting.keys;
    const QList<QImage> images = MetafileDrawer::drawNow(waiting.jobs);
    pictures.m_ownSizes = waiting.ownSizes;
    for (qsizetype job = 0; job < images.size(); ++job)
        pictures.show(job, images.at(job));
    pictures.refresh();
}

QImage MetafilePictures::placeholder(QSize size)
{
    QImage image = MetafileRenderer::emptyFrame(size.isEmpty() ? QSize(1, 1) : size);
    image.setText(QLatin1String(WaitingKey), QLatin1String(WaitingValue));
    return image;
}

bool MetafilePictures::isPlaceholder(const QImage &image)
{
    return image.text(QLatin1String(WaitingKey)) == QLatin1String(WaitingValue);
}

// A picture without a size of its own moves the text around it: the layout
// is redone once, when all are in.
void MetafilePictures::swapIn(qsizetype job, const QImage &image)
{
    show(job, image);
    if (!m_ownSizes && !m_repaint.isActive())
        m_repaint.start();
}

void MetafilePictures::repaint()
{
    if (!m_document)
        return;
    if (QAbstractTextDocumentLayout *layout = m_document->documentLayout())
        emit layout->update();
}

// A metafile that cannot be drawn keeps its frame, no longer waiting.
void MetafilePictures::show(qsizetype job, const QImage &image)
{
    if (!m_document || job >= m_names.size())
        return;
    const QStringList &names = m_names.at(job);
    QImage shown = image;
    if (shown.isNull()) {
        const QImage frame = m_document->resource(QTextDocument::ImageResource, QUrl(names.first())).value<QImage>();
        shown = MetafileRenderer::emptyFrame(frame.isNull() ? QSize(1, 1) : frame.size());
    }
    remember(m_keys.at(job), shown);
    for (const QString &name : names) {
        // A picture deleted or replaced meanwhile no longer waits.
        const QUrl url(name);
        if (isPlaceholder(m_document->resource(QTextDocument::ImageResource, url).value<QImage>()))
            m_document->addResource(QTextDocument::ImageResource, url, shown);
    }
}

// The pictures' places in the layout are known already, unless one had no
// size of its own in the document.
void MetafilePictures::refresh()
{
    if (!m_document)
        return;
    if (m_ownSizes)
        m_document->markContentsDirty(0, m_document->characterCount());
    else
        repaint();
}
