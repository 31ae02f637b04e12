/*
 * Runs the photo explorer's logic against the ThumbsView interface: choosing and remembering a
 * folder, scanning it into thumbnail buttons, and tracking the selection. A scan queues decodes on
 * the m_decoders pool a bounded number ahead, then takes their results strictly in file order,
 * running the window's events while each one finishes. Results that have something to store go to
 * the one-thread m_writers pool. Each scan takes a new m_generation number and shares m_alive, so
 * a scan started in nested events, stop(), or the presenter's destruction makes an older scan
 * return false at its next check.
 */
#include "photos/ThumbsPresenter.h"

#include "photos/ThumbnailSource.h"
#include "photos/ThumbsView.h"
#include "photos/basThumbs.h"
#include "platform/Numbers.h"
#include "platform/ShellOpen.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QLocale>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

ThumbsPresenter::ThumbsPresenter(ThumbsView *view)
    : m_view(view)
{
    // Never fewer than one decoder thread.
    m_decoders.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    // One writer thread, so cache writes run one after another.
    m_writers.setMaxThreadCount(1);
}

ThumbsPresenter::~ThumbsPresenter()
{
    *m_alive = false;
    // Queued tasks that have not started are dropped before the waits, so only tasks already
    // running are waited for.
    m_decoders.clear();
    m_writers.clear();
    m_decoders.waitForDone();
    m_writers.waitForDone();
}

void ThumbsPresenter::selectFolder(bool useLastPath)
{
    // The stored folder, or the default pictures folder when none is stored, is also where the
    // folder dialog starts.
    QString folder =
        basThumbs::ReadIni(QLatin1String(Section), QLatin1String(LastPathKey), basThumbs::DefaultPicturesFolder());
    if (!useLastPath)
        folder = m_view->chooseFolder(QString::fromUtf8(FolderPrompt), folder);
    // An empty result, as from a cancelled dialog, leaves the explorer as it was.
    if (!folder.isEmpty())
        openFolder(folder);
}

void ThumbsPresenter::openFolder(const QString &folder)
{
    // The folder is remembered only when the scan ran to its end; a folder that cannot be set, or
    // a superseded scan, keeps the one stored before.
    if (setFolder(folder) && loadThumbnails())
        rememberFolder(folder);
}

void ThumbsPresenter::rememberFolder(const QString &folder)
{
    basThumbs::WriteIni(QLatin1String(Section), QLatin1String(LastPathKey), folder);
}

bool ThumbsPresenter::setFolder(const QString &folder)
{
    const QString previous = m_files.path();
    if (!m_files.setPath(folder))
        return false;
    // Compares the path after setPath, so the labels are reset only when the current folder really
    // changed.
    if (previous != m_files.path()) {
        m_view->setPathText(m_files.pathWithSeparator());
        m_view->setCountText(QStringLiteral("Images: 0"));
    }
    return true;
}

bool ThumbsPresenter::loadThumbnails()
{
    // Any later scan or stop() increments m_generation and so supersedes this one.
    const int generation = ++m_generation;
    // This local copy keeps the flag alive even if the presenter is destroyed during nested
    // events.
    const std::shared_ptr<bool> alive = m_alive;
    // Tests *alive first, so m_generation is read only while the presenter exists.
    const auto superseded = [&] { return !*alive || generation != m_generation; };

    m_view->setBusy(true);
    m_files.refresh();
    m_view->setFileList(m_files.path(), m_files.names());
    m_view->clearGrid();
    // One empty tag is kept, matching the one button that clearGrid keeps.
    m_tags.resize(1);
    m_view->yieldToEvents();
    // User commands may have run during the yield, including another scan or a close.
    if (superseded())
        return false;

    const QString folder = m_files.pathWithSeparator();
    const QStringList names = m_files.names();
    const int count = int(names.size());
    // Until the scan ends the label shows the number of files found; at the end it shows the
    // number of buttons made.
    m_view->setCountText(countText(9, count));
    if (folder.isEmpty()) {
        m_view->setBusy(false);
        m_view->finishScan();
        return true;
    }

    m_view->initProgress();
    // One source for the whole scan, built on this thread with the window's colours and copied
    // into every decode and writer task.
    const ThumbnailSource source(ThumbnailMaker(m_view->thumbnailBack(), m_view->thumbnailFore()), ThumbnailCache());
    // Writer tasks may outlive this scan, so they share ownership of the counter.
    const auto pendingWrites = std::make_shared<std::atomic<int>>(0);
    std::deque<QFuture<ThumbnailSource::Made>> ahead;
    int queued = 0;
    // A few files queued per decoder keep them busy while this thread makes
    // buttons; the pool still decodes only one picture per thread at a time.
    const int queueLength = 4 * m_decoders.maxThreadCount();
    const auto decodeAhead = [&] {
        while (queued < count && int(ahead.size()) < queueLength) {
            const QString name = names.at(queued++);
            ahead.push_back(QtConcurrent::run(&m_decoders, [source, path = QString(folder + name), name] {
                return source.make(path, ThumbnailMaker::loadsAsIcon(name));
            }));
        }
    };

    // The window goes on answering while a picture decodes: its end arrives
    // as an event, and the wait runs every event until then.
    const auto waitForDecode = [&](const QFuture<ThumbnailSource::Made> &decode) {
        QFutureWatcher<ThumbnailSource::Made> watcher;
        watcher.setFuture(decode);
        // The wait also ends when the scan is superseded, leaving the decode unfinished.
        while (!decode.isFinished() && !superseded())
            m_view->waitForEvents();
    };

    int made = 0;
    decodeAhead();
    for (int j = 0; j < count; ++j) {
        // With 8 files, the first file shows 13 (12.5 rounded to even gives 12), the third shows
        // 38.
        m_view->showProgress(progressPercent(j, count), names.at(j));
        m_view->yieldToEvents();
        if (!superseded())
            waitForDecode(ahead.front());
        if (superseded()) {
            // Drops this scan's decodes that are still queued, but only while the pools still
            // exist.
            if (*alive)
                m_decoders.clear();
            return false;
        }
        const ThumbnailSource::Made result = ahead.front().result();
        ahead.pop_front();
        // Refilled before the button is made, so the decoders stay busy meanwhile.
        decodeAhead();
        // Handed over even when there is no picture, so a failure entry can be written.
        writeBeside(source, result, pendingWrites);
        const std::optional<QImage> &thumbnail = result.thumbnail;
        if (!thumbnail)
            continue;
        // The first picture fills the kept empty tag and later ones append, so m_tags[i] is always
        // button i's tag.
        if (made == 0)
            m_tags[0] = names.at(j);
        else
            m_tags.append(names.at(j));
        m_view->setThumbnail(made, names.at(j), *thumbnail);
        ++made;
    }

    m_view->hideProgress();
    m_view->selectFirstThumbnail();
    // Set to 0 even when no picture was made; tag(0) is then the empty tag.
    m_selectedIndex = 0;
    m_view->showGrid();
    m_view->setCountText(countText(10, made));
    m_view->setBusy(false);
    m_view->finishScan();
    return true;
}

void ThumbsPresenter::thumbnailClicked(int index)
{
    m_view->setPathText(m_files.pathWithSeparator() + tag(index));
    m_selectedIndex = index;
}

void ThumbsPresenter::openSelected()
{
    if (m_files.path().isEmpty())
        return;
    ShellOpen::instance().openDocument(selectedPath());
}

void ThumbsPresenter::stop()
{
    ++m_generation;
    // Only queued writes are dropped; one already running finishes.
    m_writers.clear();
}

void ThumbsPresenter::writeBeside(const ThumbnailSource &source, const ThumbnailSource::Made &made,
                                  const std::shared_ptr<std::atomic<int>> &pending)
{
    // A writer that falls behind drops what does not fit in its queue: the
    // scan never waits for it, and the picture is written at a later scan.
    if (made.write == ThumbnailSource::Made::Write::Nothing || *pending >= MaxPendingWrites)
        return;
    ++*pending;
    // The task holds its own copies of source, made and the counter, so it does not depend on the
    // scan still running.
    m_writers.start([source, made, pending] {
        source.writeBack(made);
        --*pending;
    });
}

QString ThumbsPresenter::selectedPath() const
{
    return m_files.pathWithSeparator() + tag(m_selectedIndex);
}

int ThumbsPresenter::progressPercent(int file, int count)
{
    // For example file 0 of 8 gives 100/8 = 12.5, which rounds to 12; file 2 gives 37.5, which
    // rounds to 38.
    return int(Numbers::roundHalfEven((file + 1) * 100.0 / count));
}

QString ThumbsPresenter::countText(int spaces, int count)
{
    QLocale locale;
    // Keeps digit grouping, so 1234 shows as "1,234" in an English locale.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return QString(spaces, u' ') + QStringLiteral("Imágenes: ") + locale.toString(count);
}
