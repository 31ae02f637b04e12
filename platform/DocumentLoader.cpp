#include "platform/DocumentLoader.h"

#include "rtf/RtfReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <cmath>

namespace {

// Reading the bytes is the first tenth of the work; turning them into the
// document the rest.
constexpr int ReadingShare = 100;
constexpr int Whole = 1000;
constexpr qint64 ReadSliceBytes = 8 * 1024 * 1024;
constexpr qsizetype InsertSliceCharacters = 256 * 1024;
// How often the window's thread looks at the worker's progress.
constexpr int PollIntervalMs = 40;

// Long loads run apart from the global pool, so that the short jobs there
// (the recovery copies) never wait behind them. The pool goes with the
// application, and waits for its workers, which stop soon once cancelled.
QThreadPool *loaderThreads()
{
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return pool;
}

int share(qint64 done, qint64 total, int from, int to)
{
    return total <= 0 ? to : from + int((to - from) * qMin(done, total) / total);
}

} // namespace

struct DocumentLoader::Job
{
    // Given by the window's thread before the worker starts.
    QString path;
    QFont font;
    qreal documentMargin = 0;
    qreal indentWidth = 0;
    QTextOption textOption;
    bool useDesignMetrics = false;
    double textWidth = 0;
    QThread *home = nullptr;

    std::atomic<bool> cancelled{false};
    std::atomic<int> permille{0};
    std::atomic<bool> done{false};

    // Written by the worker before done, read by the window's thread after.
    std::unique_ptr<QTextDocument> document;
    Result result;
    QString error;
};

DocumentLoader::DocumentLoader(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &DocumentLoader::poll);
}

DocumentLoader::~DocumentLoader()
{
    cancel();
}

void DocumentLoader::start(const QString &path, const QTextDocument *like, double textWidth)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->path = path;
    job->font = like->defaultFont();
    job->documentMargin = like->documentMargin();
    job->indentWidth = like->indentWidth();
    job->textOption = like->defaultTextOption();
    job->useDesignMetrics = like->useDesignMetrics();
    job->textWidth = textWidth;
    job->home = thread();
    m_job = job;
    m_lastProgress = -1;
    m_poll.start();
    loaderThreads()->start([job] { run(job); });
}

void DocumentLoader::cancel()
{
    if (m_job)
        m_job->cancelled = true;
    m_job.reset();
    m_poll.stop();
}

int DocumentLoader::progress() const
{
    return m_job ? m_job->permille.load() : 0;
}

namespace {

// The whole file, read a slice at a time so that a cancel is heard.
QByteArray readFile(QFile &file, const std::atomic<bool> &cancelled, std::atomic<int> &permille)
{
    if (file.isSequential() || file.size() <= 0)
        return file.readAll();
    const qint64 size = file.size();
    QByteArray data(size, Qt::Uninitialized);
    qint64 read = 0;
    while (read < size && !cancelled) {
        const qint64 got = file.read(data.data() + read, qMin(ReadSliceBytes, size - read));
        if (got <= 0)
            break;
        read += got;
        permille = share(read, size, 0, ReadingShare);
    }
    data.truncate(read);
    // A file that grew while it was read is read to its new end.
    if (read == size && !cancelled && !file.atEnd())
        data += file.readAll();
    return data;
}

} // namespace

void DocumentLoader::run(const std::shared_ptr<Job> &job)
{
    QFile file(job->path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = readFile(file, job->cancelled, job->permille);
    if (file.error() != QFileDevice::NoError) {
        job->error = file.errorString();
        job->done = true;
        return;
    }
    file.close();
    if (job->cancelled) {
        job->done = true;
        return;
    }

    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(job->font);
    document->setDocumentMargin(job->documentMargin);
    document->setIndentWidth(job->indentWidth);
    document->setDefaultTextOption(job->textOption);
    document->setUseDesignMetrics(job->useDesignMetrics);

    bool whole = false;
    job->result.rtf = RtfReader::isRtf(data);
    if (job->result.rtf) {
        const qsizetype size = data.size();
        QTextCursor cursor(document.get());
        whole = RtfReader::insert(data, cursor, [&job, size](qsizetype read) {
            job->permille = share(read, size, ReadingShare, Whole);
            return !job->cancelled;
        });
    } else {
        whole = readPlainText(*job, std::move(data), document.get());
    }
    if (whole && !job->cancelled && estimatedHeight(document.get(), job->textWidth) > MaxShownHeight) {
        job->error = QString::fromUtf8(TooLongMessage);
        whole = false;
    }
    // A cancelled document goes here, on the thread it was made on.
    if (whole && !job->cancelled) {
        document->moveToThread(job->home);
        job->document = std::move(document);
    }
    job->done = true;
}

namespace {

// The size a picture shows at: its format's, the picture's own where the
// format gives none, scaled as Qt scales it where the format gives one side.
QSizeF shownSize(const QTextDocument *document, const QTextImageFormat &picture)
{
    const QSizeF given(picture.width(), picture.height());
    if (given.width() > 0 && given.height() > 0)
        return given;
    const QSizeF own = document->resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>().size();
    if (own.isEmpty())
        return {};
    if (given.width() > 0)
        return {given.width(), own.height() * given.width() / own.width()};
    if (given.height() > 0)
        return {own.width() * given.height() / own.height(), given.height()};
    return own;
}

// A picture makes its line at least as tall as itself. Pictures side by side
// share a line, so together they take at least their area over the width.
double picturesHeight(const QTextDocument *document, const QTextBlock &block, double textWidth)
{
    double tallest = 0;
    double area = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat())
            continue;
        const QSizeF size = shownSize(document, format.toImageFormat());
        tallest = qMax(tallest, size.height());
        area += it.fragment().length() * size.width() * size.height();
    }
    return qMax(tallest, textWidth > 0 ? area / textWidth : 0.0);
}

} // namespace

double DocumentLoader::estimatedHeight(const QTextDocument *document, double textWidth)
{
    struct Metrics
    {
        double lineSpacing;
        double characterWidth;
    };
    // Paragraphs share a handful of formats; their metrics are looked up once.
    QHash<int, Metrics> metricsOf;
    const QFont documentFont = document->defaultFont();
    double height = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        auto found = metricsOf.constFind(block.charFormatIndex());
        if (found == metricsOf.constEnd()) {
            const QFontMetricsF metrics(block.charFormat().font().resolve(documentFont));
            found = metricsOf.insert(block.charFormatIndex(), {metrics.lineSpacing(), metrics.averageCharWidth()});
        }
        const double width = block.length() * found->characterWidth;
        const double lines = textWidth > 0 ? qMax(1.0, std::ceil(width / textWidth)) : 1.0;
        height += qMax(lines * found->lineSpacing, picturesHeight(document, block, textWidth));
    }
    return height;
}

bool DocumentLoader::readPlainText(Job &job, QByteArray data, QTextDocument *document)
{
    job.result.textFile = PlainTextFile::detect(data);
    QString text = job.result.textFile.decode(data);
    data = QByteArray();
    QTextCursor cursor(document);
    for (qsizetype at = 0; at < text.size(); at += InsertSliceCharacters) {
        if (job.cancelled)
            return false;
        cursor.insertText(text.mid(at, InsertSliceCharacters));
        job.permille = share(at, text.size(), ReadingShare, Whole);
    }
    return !job.cancelled;
}

void DocumentLoader::poll()
{
    if (!m_job)
        return;
    const int now = m_job->permille;
    if (now != m_lastProgress) {
        m_lastProgress = now;
        emit progressChanged(now);
    }
    if (!m_job->done)
        return;
    const std::shared_ptr<Job> job = std::move(m_job);
    m_poll.stop();
    if (job->document)
        emit loaded(job->document.release(), job->result);
    else
        emit failed(job->error);
}
