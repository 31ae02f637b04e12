/*
 * Reads and writes entries of the shared thumbnail cache. find and hasFailure look up the PNG
 * named by fileNameOf and accept it only when its text keys, checked by describes, match the
 * FileState that stateOf took from the file. store and storeFailure build the same identity keys,
 * write them as uncompressed text chunks right after the PNG header, and rename a temporary file
 * into place. Each of these four first checks with areOurFolders that the root and every folder on
 * the way belong to the effective user and are closed to writing by group and others; the two
 * writers create missing folders owner-only before that check.
 */
#include "photos/ThumbnailCache.h"

#include "photos/ThumbnailGeometry.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>

#include <climits>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keys of the entries' text chunks: describes reads URI, MTime and Size, and pictureSizeOf reads
// Width and Height.
constexpr auto UriKey = "Thumb::URI";
constexpr auto MTimeKey = "Thumb::MTime";
constexpr auto SizeKey = "Thumb::Size";
constexpr auto MimeTypeKey = "Thumb::Mimetype";
constexpr auto WidthKey = "Thumb::Image::Width";
constexpr auto HeightKey = "Thumb::Image::Height";
constexpr auto SoftwareKey = "Software";

// The largest thumbnails the cache holds (xx-large); anything bigger is no
// thumbnail and is not read.
constexpr int MaxEntrySide = 1024;

// find tries the folders in this order and returns the first entry that passes.
const char *const SizeFolders[] = {"normal", "large", "x-large", "xx-large"};

QString version()
{
    return QStringLiteral("%1.%2.%3")
        .arg(TARVELIN_VERSION_MAJOR)
        .arg(TARVELIN_VERSION_MINOR)
        .arg(TARVELIN_VERSION_PATCH);
}

QString software()
{
    return QStringLiteral("Tarvelin ") + version();
}

// The failure folder's name carries the program version, so failures recorded by another version
// are not seen and those pictures are tried again.
QString failureFolder()
{
    return QStringLiteral("fail/tarvelin-") + version();
}

bool keptInUri(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The zero byte is excluded on its own because strchr also finds the string's terminator,
    // which would otherwise let a zero byte through unescaped.
    return c != '\0' && std::strchr("-._~!$&'()*+,=:@/", c) != nullptr;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    // Empty or non-numeric text gives nothing, so a missing key never equals a real value in
    // describes.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The entry's picture with its keys, or a null image. The keys come from the
// decoded image: QImageReader::text() cuts keys at their first ':'.
QImage readEntry(const QString &path)
{
    QImageReader reader(path, "png");
    const QSize size = reader.size();
    QImage image;
    // The header's size is checked before decoding, so an entry whose size is unknown or has a
    // side above 1024 comes back as a null image without its pixels being read.
    if (size.isValid() && size.width() <= MaxEntrySide && size.height() <= MaxEntrySide)
        reader.read(&image);
    return image;
}

// True when the keys say the entry was made from the file as it is now.
bool describes(const QImage &entry, const ThumbnailCache::FileState &file)
{
    if (entry.isNull() || entry.text(QLatin1String(UriKey)) != file.uri)
        return false;
    // The modification time must match to the second; a missing or non-numeric key yields nothing
    // and fails the match.
    if (wholeNumber(entry.text(QLatin1String(MTimeKey))) != file.modified)
        return false;
    const QString size = entry.text(QLatin1String(SizeKey));
    // An entry without a Size key is accepted on URI and time alone; one that has the key must
    // match the file's length.
    return size.isEmpty() || wholeNumber(size) == file.size;
}

QSize pictureSizeOf(const QImage &entry, const QString &picturePath)
{
    const auto width = wholeNumber(entry.text(QLatin1String(WidthKey)));
    const auto height = wholeNumber(entry.text(QLatin1String(HeightKey)));
    // The keys must be positive and fit an int; otherwise the size comes from the picture file's
    // own header, which is an invalid size when that cannot be read.
    if (width && height && *width > 0 && *height > 0 && *width <= INT_MAX && *height <= INT_MAX)
        return QSize(int(*width), int(*height));
    return QImageReader(picturePath).size();
}

// A cache folder that another user owns, or that group or others may write
// to, may hold anybody's pictures under any name: it is neither read nor
// written, and the picture is decoded instead.
bool isOurFolder(const QString &path)
{
    struct stat info = {};
    // stat follows symbolic links, so a link is judged by the folder it points to; a missing path
    // fails here.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// True when the cache root and every folder below it down to sub are ours.
bool areOurFolders(const QString &root, const QString &sub)
{
    if (!isOurFolder(root))
        return false;
    QString path = root;
    // Each part of sub is checked in turn, so both levels of the two-level failure folder are
    // checked, not only the last.
    for (const QString &part : sub.split(u'/')) {
        path += u'/' + part;
        if (!isOurFolder(path))
            return false;
    }
    return true;
}

bool makeFolder(const QString &path)
{
    // An existing folder is accepted whatever its mode; callers run areOurFolders afterwards to
    // refuse one that is not ours.
    if (QFileInfo(path).isDir())
        return true;
    // Thumbnails show what the user's pictures hold: only the user may look.
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool makeFolders(const QString &root, const QString &sub)
{
    // The root's parents are made with default permissions; only the root and the folders below it
    // are made owner-only.
    if (!QDir().mkpath(QFileInfo(root).absolutePath()) || !makeFolder(root))
        return false;
    QString path = root;
    for (const QString &part : sub.split(u'/')) {
        path += u'/' + part;
        if (!makeFolder(path))
            return false;
    }
    return true;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // Most significant byte first, as PNG stores lengths: 13 becomes 00 00 00 0D.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// A tEXt chunk: keyword, a zero byte, the Latin-1 text.
QByteArray textChunk(const char *key, const QString &value)
{
    const QByteArray body = QByteArray("tEXt") + key + '\0' + value.toLatin1();
    // The length counts keyword, zero byte and text but not the four type letters, while the CRC
    // covers the type letters too. Example: Thumb::Size with value 42 gives a body of 4 + 11 + 1 +
    // 2 = 18 bytes and a length of 14.
    return bigEndian(quint32(body.size() - 4)) + body + bigEndian(crc32(body));
}

// The keys go into plain tEXt chunks right after the header, where every
// reader finds them before the pixels; Qt's writer would compress long ones.
std::optional<QByteArray> pngWithKeys(const QImage &image, const QList<QPair<const char *, QString>> &keys)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    QByteArray png = buffer.data();
    // 8 signature bytes, then the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes, 33 in
    // all; the first chunk's type starts at offset 12.
    constexpr int HeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (png.size() < HeaderEnd || png.mid(12, 4) != "IHDR")
        return std::nullopt;
    QByteArray chunks;
    for (const auto &[key, value] : keys)
        chunks += textChunk(key, value);
    // Inserted at byte 33, the text chunks come before every other chunk the writer produced.
    return png.insert(HeaderEnd, chunks);
}

bool writeAtomically(const QString &target, const QByteArray &bytes)
{
    // The temporary file sits in the target's folder, so the rename stays within one file system
    // and replaces an existing entry in one step.
    QTemporaryFile temporary(target + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // On a short write or failed flush the temporary file is still set to remove itself, so it is
    // deleted on return.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        return false;
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // Only after a successful rename: the destructor must no longer remove a file under the
    // temporary name.
    temporary.setAutoRemove(false);
    return true;
}

QList<QPair<const char *, QString>> identity(const ThumbnailCache::FileState &file)
{
    // Shared by thumbnails and failure marks, so describes checks both the same way.
    return {{UriKey, file.uri}, {MTimeKey, QString::number(file.modified)}, {SizeKey, QString::number(file.size)}};
}

} // namespace

QImage ThumbnailCache::storedForm(const QImage &image)
{
    // ARGB32 first, so every pixel can be read as one QRgb whatever the input format.
    QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    // The scan stops at the first pixel with alpha below 255; an image without pixels counts as
    // opaque.
    for (int y = 0; y < plain.height() && opaque; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
        for (int x = 0; x < plain.width() && opaque; ++x)
            opaque = qAlpha(row[x]) == 255;
    }
    // An image built over raw pixels carries no text keys, so the source picture's own keys are
    // not stored with the entry.
    const QImage bare(plain.constBits(), plain.width(), plain.height(), plain.bytesPerLine(), plain.format());
    return bare.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

ThumbnailCache::ThumbnailCache()
    : m_root(defaultRoot())
{ }

// Made absolute and cleaned, so the paths built from it and the inside-cache test in stateOf all
// start from one spelling.
ThumbnailCache::ThumbnailCache(const QString &root)
    : m_root(QDir::cleanPath(QDir(root).absolutePath()))
{ }

QString ThumbnailCache::defaultRoot()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored like an unset one.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/thumbnails"));
}

QString ThumbnailCache::uriOf(const QString &path)
{
    // The path is made absolute and cleaned, then encoded in the file system's 8-bit encoding
    // before each byte is checked.
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QByteArray uri("file://");
    for (const char c : bytes) {
        if (keptInUri(c))
            uri += c;
        else
            uri += '%' + QByteArray::number(quint8(c), 16).rightJustified(2, '0').toUpper();
    }
    return QString::fromLatin1(uri);
}

QString ThumbnailCache::fileNameOf(const QString &uri)
{
    // Md5 over the URI's UTF-8 bytes, written as 32 lower-case hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QString ThumbnailCache::thumbnailPath(const QString &uri) const
{
    // Thumbnails are only written to normal; find also reads the larger folders.
    return m_root + QStringLiteral("/normal/") + fileNameOf(uri);
}

QString ThumbnailCache::failurePath(const QString &uri) const
{
    return m_root + u'/' + failureFolder() + u'/' + fileNameOf(uri);
}

ThumbnailCache::FileState ThumbnailCache::stateOf(const QString &path) const
{
    const QFileInfo info(path);
    FileState state;
    state.path = path;
    state.uri = uriOf(path);
    // Whole seconds, the unit the MTime key holds.
    state.modified = info.lastModified().toSecsSinceEpoch();
    state.size = info.size();
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    // Both sides are canonical, so links are resolved; the trailing slash keeps a sibling folder
    // whose name merely begins with the root's from counting as inside. While the cache folder
    // does not exist, the canonical root is empty and nothing counts as inside.
    const bool insideCache = !canonicalRoot.isEmpty() && info.canonicalFilePath().startsWith(canonicalRoot + u'/');
    state.cacheable = info.isFile() && info.isReadable() && !insideCache;
    return state;
}

std::optional<ThumbnailCache::Entry> ThumbnailCache::find(const FileState &file) const
{
    if (!file.cacheable)
        return std::nullopt;
    const QString name = fileNameOf(file.uri);
    for (const char *folder : SizeFolders) {
        // A folder that is missing or not ours is skipped, and the next size is tried.
        if (!areOurFolders(m_root, QLatin1String(folder)))
            continue;
        const QImage image = readEntry(m_root + u'/' + QLatin1String(folder) + u'/' + name);
        if (!describes(image, file))
            continue;
        const QSize pictureSize = pictureSizeOf(image, file.path);
        const QRect place = ThumbnailGeometry::imageRect(pictureSize);
        // The entry must be at least as large as the picture's place in the 64-pixel box: a 4000 x
        // 2000 picture is placed at 62 x 31, so a 128 x 64 entry qualifies. An invalid picture
        // size skips the entry.
        if (pictureSize.isValid() && image.width() >= place.width() && image.height() >= place.height())
            return Entry{image, pictureSize};
    }
    return std::nullopt;
}

bool ThumbnailCache::hasFailure(const FileState &file) const
{
    // A missing failure folder counts as no failure.
    if (!file.cacheable || !areOurFolders(m_root, failureFolder()))
        return false;
    return describes(readEntry(failurePath(file.uri)), file);
}

bool ThumbnailCache::store(const FileState &file, const QImage &thumbnail, QSize pictureSize,
                           const QString &mimeType) const
{
    // Folders are made first and checked after, so a folder that already existed and is not ours
    // stops the write.
    if (!file.cacheable || thumbnail.isNull() || !makeFolders(m_root, QStringLiteral("normal"))
        || !areOurFolders(m_root, QStringLiteral("normal")))
        return false;
    auto keys = identity(file);
    // The mime type key is written only when one is known.
    if (!mimeType.isEmpty())
        keys.append({MimeTypeKey, mimeType});
    keys.append({{WidthKey, QString::number(pictureSize.width())},
                 {HeightKey, QString::number(pictureSize.height())},
                 {SoftwareKey, software()}});
    // The image goes through storedForm here too, so its own text keys are dropped before the
    // identity keys are added.
    const std::optional<QByteArray> png = pngWithKeys(storedForm(thumbnail), keys);
    return png && writeAtomically(thumbnailPath(file.uri), *png);
}

bool ThumbnailCache::storeFailure(const FileState &file) const
{
    if (!file.cacheable || !makeFolders(m_root, failureFolder()) || !areOurFolders(m_root, failureFolder()))
        return false;
    // A 1 x 1 transparent picture: only its keys matter to hasFailure.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    auto keys = identity(file);
    keys.append({SoftwareKey, software()});
    const std::optional<QByteArray> png = pngWithKeys(mark, keys);
    return png && writeAtomically(failurePath(file.uri), *png);
}
