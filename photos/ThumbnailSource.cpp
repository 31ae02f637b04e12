#include "photos/ThumbnailSource.h"

#include <QMimeDatabase>

ThumbnailSource::ThumbnailSource(const ThumbnailMaker &maker, const ThumbnailCache &cache)
    : m_maker(maker)
    , m_cache(cache)
{ }

ThumbnailSource::Made ThumbnailSource::make(const QString &path, bool asIcon) const
{
    Made made;
    // Icons are drawn at the shell-icon size from the icon image nearest to
    // it, which no cached thumbnail gives.
    if (asIcon) {
        made.thumbnail = m_maker.fromFile(path, true);
        return made;
    }
    made.file = m_cache.stateOf(path);
    if (const std::optional<ThumbnailCache::Entry> entry = m_cache.find(made.file)) {
        made.thumbnail = m_maker.render(entry->image, entry->pictureSize);
        made.fromCache = true;
        return made;
    }
    if (m_cache.hasFailure(made.file))
        return made;

    const std::optional<ThumbnailMaker::Reduced> reduced = m_maker.reducedFromFile(path);
    if (!reduced) {
        made.write = made.file.cacheable ? Made::Write::Failure : Made::Write::Nothing;
        return made;
    }
    // Made from what the cache will hold, the button looks the same at the
    // next scan, when it comes from the cache.
    made.reduced = {ThumbnailCache::storedForm(reduced->image), reduced->pictureSize};
    made.thumbnail = m_maker.render(made.reduced.image, made.reduced.pictureSize);
    made.write = made.file.cacheable ? Made::Write::Thumbnail : Made::Write::Nothing;
    return made;
}

bool ThumbnailSource::writeBack(const Made &made) const
{
    switch (made.write) {
    case Made::Write::Thumbnail: {
        const QString mimeType = QMimeDatabase().mimeTypeForFile(made.file.path, QMimeDatabase::MatchExtension).name();
        return m_cache.store(made.file, made.reduced.image, made.reduced.pictureSize, mimeType);
    }
    case Made::Write::Failure:
        return m_cache.storeFailure(made.file);
    case Made::Write::Nothing:
        break;
    }
    return false;
}
