#pragma once

#include "photos/ThumbnailCache.h"
#include "photos/ThumbnailMaker.h"

#include <QImage>
#include <QString>

#include <optional>

// Where a thumbnail button's picture comes from: the shared cache while it
// holds a thumbnail that still describes the file, else the file decoded, in
// which case what was learnt (the reduced picture, or that it does not
// decode) is handed back to be written into the cache later, apart from the
// scan. Safe to use on worker threads.
class ThumbnailSource
{
public:
    struct Made
    {
        // The button's picture; nothing when the file gives none.
        std::optional<QImage> thumbnail;
        bool fromCache = false;

        // What writeBack() would write: nothing, a thumbnail or a failure entry.
        enum class Write { Nothing, Thumbnail, Failure };
        Write write = Write::Nothing;
        ThumbnailCache::FileState file;
        ThumbnailMaker::Reduced reduced;
    };

    ThumbnailSource(const ThumbnailMaker &maker, const ThumbnailCache &cache);

    Made make(const QString &path, bool asIcon) const;
    // Writes what make() learnt into the cache; true when it wrote something.
    bool writeBack(const Made &made) const;

private:
    ThumbnailMaker m_maker;
    ThumbnailCache m_cache;
};
