#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The desktop's shared thumbnail cache, which file managers and image viewers
// fill and read alike: one PNG per picture under
// $XDG_CACHE_HOME/thumbnails/<size>/, named after the md5 of the picture's
// file URI and carrying that URI and the picture's modification time, so that
// a thumbnail is only trusted while it still describes the file. Pictures that
// do not decode get a failure entry of our own, so they are not tried again.
// Cache folders that are not the user's own, or that group or others may
// write to, are left alone: nothing is read from them or written to them.
// Only touches files: safe to use on worker threads.
class ThumbnailCache
{
public:
    // What the cache needs to know of one picture file.
    struct FileState
    {
        QString path;
        QString uri;
        qint64 modified = 0;
        qint64 size = 0;
        // False for files the cache leaves alone: missing, unreadable, or
        // inside the cache itself.
        bool cacheable = false;
    };

    // A thumbnail found in the cache.
    struct Entry
    {
        QImage image;
        // The full picture's size: from the entry's keys, else the file's header.
        QSize pictureSize;
    };

    // The cache under $XDG_CACHE_HOME/thumbnails (~/.cache when unset).
    ThumbnailCache();
    // The cache under the given folder (the one that holds "normal").
    explicit ThumbnailCache(const QString &root);

    static QString defaultRoot();
    // The file's absolute path as a file:// URI, every byte outside the
    // unreserved and path characters written as %XX, as other desktop
    // programs write it, so that they and we find the same entries.
    static QString uriOf(const QString &path);
    // The entry's file name: the md5 of the URI in hex, then ".png".
    static QString fileNameOf(const QString &uri);

    // The thumbnail as the cache keeps it: without the picture's own text keys,
    // and without an alpha channel when it is opaque. A button made from it
    // looks exactly like one made later from the cached file.
    static QImage storedForm(const QImage &thumbnail);

    QString root() const { return m_root; }
    QString thumbnailPath(const QString &uri) const;
    QString failurePath(const QString &uri) const;

    FileState stateOf(const QString &path) const;

    // A thumbnail that still describes the file and is large enough to give
    // the button's picture without enlarging; nothing when none is.
    std::optional<Entry> find(const FileState &file) const;
    // True when an earlier decode of the file, as it is now, failed.
    bool hasFailure(const FileState &file) const;

    // Writes the 128-pixel thumbnail of the file; a temporary file renamed
    // into place, so a reader never sees half an entry.
    bool store(const FileState &file, const QImage &thumbnail, QSize pictureSize, const QString &mimeType) const;
    bool storeFailure(const FileState &file) const;

private:
    QString m_root;
};
