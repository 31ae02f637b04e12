/*
 * Draws metafile jobs through MetafileHelper in one of two ways: on a QtConcurrent worker, with
 * results passed back through a QFutureWatcher, or blocking in drawNow. Both paths first shrink
 * each valid job size with MetafileRenderer::drawableSize. They then turn each helper drawing into
 * an image with MetafileRenderer at that size.
 */
#include "metafile/MetafileDrawer.h"

#include "metafile/MetafileRenderer.h"

#include <QPromise>
#include <QtConcurrent>

namespace {

QList<MetafileHelper::Job> drawable(QList<MetafileHelper::Job> jobs)
{
    for (MetafileHelper::Job &job : jobs) {
        if (job.size.isValid())
            job.size = MetafileRenderer::drawableSize(job.size);
    }
    return jobs;
}

QImage imageOf(const MetafileHelper::Job &job, const QByteArray &drawing)
{
    const MetafileRenderer renderer(job.metafile, drawing);
    if (!renderer.isValid())
        return {};
    return renderer.render(job.size.isValid() ? job.size : renderer.defaultSize());
}

} // namespace

MetafileDrawer::MetafileDrawer(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Drawn>::resultReadyAt, this, &MetafileDrawer::takeResult);
    // A cancelled run also finishes, so it is kept from reporting itself as complete.
    connect(&m_watcher, &QFutureWatcher<Drawn>::finished, this, [this] {
        if (!m_watcher.isCanceled())
            emit finished();
    });
}

MetafileDrawer::~MetafileDrawer()
{
    cancel();
}

void MetafileDrawer::draw(const QList<MetafileHelper::Job> &jobs)
{
    cancel();
    const QList<MetafileHelper::Job> sized = drawable(jobs);
    // The lambda copies sized, so the worker keeps its own jobs after draw returns. The helper
    // sees cancellation through the promise's cancelled flag, which MetafileHelper polls between
    // answers.
    m_watcher.setFuture(QtConcurrent::run([sized](QPromise<Drawn> &promise) {
        MetafileHelper::convert(
            sized,
            [&](qsizetype job, const QByteArray &drawing) {
                promise.addResult(Drawn{job, imageOf(sized.at(job), drawing)});
            },
            [&] { return promise.isCanceled(); });
    }));
}

void MetafileDrawer::cancel()
{
    if (!m_watcher.isRunning())
        return;
    // The worker notices within a moment and stops its helper; its results
    // from here on go nowhere.
    m_watcher.cancel();
    // Swapping in an empty future detaches the watcher from the old run.
    m_watcher.setFuture(QFuture<Drawn>());
}

bool MetafileDrawer::isDrawing() const
{
    return m_watcher.isRunning();
}

QList<QImage> MetafileDrawer::drawNow(const QList<MetafileHelper::Job> &jobs)
{
    const QList<MetafileHelper::Job> sized = drawable(jobs);
    // One slot per job, filled by index. A job whose drawing cannot be rendered keeps its null
    // image.
    QList<QImage> images(sized.size());
    MetafileHelper::convert(
        sized, [&](qsizetype job, const QByteArray &drawing) { images[job] = imageOf(sized.at(job), drawing); });
    return images;
}

void MetafileDrawer::takeResult(int index)
{
    const Drawn result = m_watcher.resultAt(index);
    emit drawn(result.job, result.image);
}
