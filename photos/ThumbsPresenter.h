#pragma once

#include "photos/ImageFileList.h"
#include "photos/ThumbnailSource.h"

#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>

class ThumbsView;

// The photo explorer without its widgets: choosing the folder, the scan that
// makes one thumbnail button per picture, selection and opening. Pictures are
// decoded ahead on worker threads, at most one per core, while the buttons
// are still made in file order and the progress display moves once per file;
// the window never waits on a decode, it runs its events until one ends.
// Pictures come from the desktop's shared thumbnail cache when it holds them;
// what a decode learns is written back into the cache on a thread of its own,
// beside the scan.
class ThumbsPresenter
{
public:
    static constexpr auto Section = "Main";
    static constexpr auto LastPathKey = "Last Path";
    static constexpr auto FolderPrompt = "Seleccione un archivo con Imágenes...";

    explicit ThumbsPresenter(ThumbsView *view);
    ~ThumbsPresenter();

    // The last folder without asking, or the folder the user chooses.
    void selectFolder(bool useLastPath);
    // Shows the given folder, as if it had been chosen.
    void openFolder(const QString &folder);
    // Scans the current folder again. False when a newer scan took over or
    // the window went away while this one ran.
    bool loadThumbnails();
    // A button became selected.
    void thumbnailClicked(int index);
    // Hands the selected picture to the desktop's program.
    void openSelected();
    // How many pictures are decoded at once (one per core unless set).
    void setDecoderThreads(int count) { m_decoders.setMaxThreadCount(qMax(1, count)); }
    // Returns once every thumbnail handed to the cache writer is written.
    void waitForCacheWrites() { m_writers.waitForDone(); }
    // Thumbnails waiting to be written into the cache, at most.
    static constexpr int MaxPendingWrites = 256;

    // The window is closing: a running scan stops at its next yield, and
    // thumbnails not yet written are given up.
    void stop();

    int selectedIndex() const { return m_selectedIndex; }
    QString folder() const { return m_files.path(); }
    QString tag(int index) const { return m_tags.value(index); }
    int thumbnailCount() const { return int(m_tags.size()); }

    // (file + 1) / count in percent, halves to even.
    static int progressPercent(int file, int count);
    // The count label: the number grouped as the locale does, after the given spaces.
    static QString countText(int spaces, int count);

private:
    // Makes the folder current. False, with nothing changed, when it is not
    // a readable folder.
    [[nodiscard]] bool setFolder(const QString &folder);
    // The folder the next explorer starts on.
    static void rememberFolder(const QString &folder);
    QString selectedPath() const;
    void writeBeside(const ThumbnailSource &source, const ThumbnailSource::Made &made,
                     const std::shared_ptr<std::atomic<int>> &pending);

    ThumbsView *m_view;
    ImageFileList m_files;
    QStringList m_tags{QString()};
    int m_selectedIndex = 0;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QThreadPool m_decoders;
    QThreadPool m_writers;
};
