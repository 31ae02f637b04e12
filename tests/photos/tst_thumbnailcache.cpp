/*
 * Exercises ThumbnailCache, the on-disk store of reduced pictures and failure marks, and
 * ThumbnailSource, which asks the cache first and otherwise decodes with ThumbnailMaker. The tests
 * cover how a path becomes a URI and an entry file name, and where the cache root lies. They check
 * which damaged or stale entries are rejected, what keys and permission modes a written entry
 * carries, and how failures are recorded and forgotten. Folders writable by others or owned by
 * someone else must be neither read nor written. Every case gets a fresh temporary folder from
 * init, with the cache root inside it, and cleanup removes it.
 */
#include "photos/ThumbnailCache.h"
#include "photos/ThumbnailMaker.h"
#include "photos/ThumbnailSource.h"

#include <QDateTime>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QColor Back(212, 208, 200);
const QColor Fore(0, 0, 0);

int modeOf(const QString &path)
{
    // Returns the permission bits, set-id and sticky included, or -1 when stat fails, so a missing
    // file fails the mode compare.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// The tEXt chunks of a PNG file, read straight from its bytes.
QMap<QString, QString> textChunks(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray png = file.readAll();
    QMap<QString, QString> texts;
    // A PNG starts with an 8-byte signature. Each chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence the step of 12 plus the length; the loop stops when
    // fewer than 12 bytes remain.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "tEXt") {
            const QByteArray body = png.mid(at + 8, length);
            // A tEXt body is the keyword, a zero byte, then the text.
            const qsizetype zero = body.indexOf('\0');
            texts.insert(QString::fromLatin1(body.left(zero)), QString::fromLatin1(body.mid(zero + 1)));
        }
        at += 12 + length;
    }
    return texts;
}

// A picture with detail, so that two different reductions of it differ.
QImage checkered(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / 3 + y / 5) % 2) ? qRgb(200, 40, 30) : qRgb(20, 90, 220));
    }
    return image;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    // The file is opened because setFileTime works on an open file.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class tst_ThumbnailCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uri_data();
    void uri();
    void rootFollowsEnvironment_data();
    void rootFollowsEnvironment();
    void entries_data();
    void entries();
    void writtenEntryCarriesKeysAndModes();
    void failureEntry();
    void leavesCacheFilesAlone();
    void sourceWritesAndReadsBack();
    void sourceRecordsFailures();
    void onlyOurOwnFoldersAreUsed_data();
    void onlyOurOwnFoldersAreUsed();

private:
    QString makePicture(const QString &name, QSize size);

    // Held by pointer so each init can make a new temporary folder and cleanup can delete it with
    // everything the test wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

void tst_ThumbnailCache::init()
{
    // init runs before each test function and each data row, so every case starts with an empty
    // cache under a new temporary folder.
    m_dir = std::make_unique<QTemporaryDir>();
    m_root = m_dir->filePath(QStringLiteral("cache/thumbnails"));
}

void tst_ThumbnailCache::cleanup()
{
    m_dir.reset();
}

QString tst_ThumbnailCache::makePicture(const QString &name, QSize size)
{
    // Saves a checkered JPEG at quality 95 in the temporary folder and returns its path.
    const QString path = m_dir->filePath(name);
    checkered(size).save(path, "JPEG", 95);
    return path;
}

void tst_ThumbnailCache::uri_data()
{
    // Each row checks three steps: the path percent-encoded into a file URI, the entry name
    // derived from that URI, and that name placed under normal/ of the root.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("spaces") << "/home/ana/Mis fotos/playa 1.jpg"
                            << "file:///home/ana/Mis%20fotos/playa%201.jpg"
                            << "c72516bb20c7cf06fe36dc393cd70178.png";
    QTest::newRow("accents") << QStringLiteral("/home/ana/Imágenes/año 2024.jpg")
                             << "file:///home/ana/Im%C3%A1genes/a%C3%B1o%202024.jpg"
                             << "84b9d9016b7d1eecb075341052cf08f1.png";
    QTest::newRow("percent") << "/srv/fotos/100% real/50%.png"
                             << "file:///srv/fotos/100%25%20real/50%25.png"
                             << "e123eaa2ea4ba7b03d13242b977ea421.png";
    // Characters such as ! $ & ' ( ) * + , = : @ ~ _ . stay as they are, while ; # ? [ ] are
    // escaped.
    QTest::newRow("reserved kept, others escaped") << "/srv/fotos/a;b#c?[1]!$&'()*+,=:@~_.jpg"
                                                   << "file:///srv/fotos/a%3Bb%23c%3F%5B1%5D!$&'()*+,=:@~_.jpg"
                                                   << "7c8aa93f318774106dbba3bb67453eb7.png";
    QTest::newRow("unsafe") << "/x/a\"<>\\^`{|}.jpg"
                            << "file:///x/a%22%3C%3E%5C%5E%60%7B%7C%7D.jpg"
                            << "a5a3e7b2550c1b5904cd0b0f2e71c1c0.png";
    // The .. segment is resolved before encoding, so both spellings of the path share one entry.
    QTest::newRow("dots cleaned") << "/tmp/fotos/../b.jpg"
                                  << "file:///tmp/b.jpg"
                                  << "c17e37d5c0c1f68498545f6ff1875a39.png";
}

void tst_ThumbnailCache::uri()
{
    QFETCH(QString, path);
    QFETCH(QString, uri);
    QFETCH(QString, fileName);
    QCOMPARE(ThumbnailCache::uriOf(path), uri);
    QCOMPARE(ThumbnailCache::fileNameOf(uri), fileName);
    QCOMPARE(ThumbnailCache(QStringLiteral("/c/thumbnails")).thumbnailPath(uri), "/c/thumbnails/normal/" + fileName);
}

void tst_ThumbnailCache::rootFollowsEnvironment_data()
{
    QTest::addColumn<QByteArray>("cacheHome");
    QTest::addColumn<QString>("root");
    QTest::newRow("set") << QByteArray("/var/tmp/cachedir") << "/var/tmp/cachedir/thumbnails";
    QTest::newRow("trailing slash") << QByteArray("/var/tmp/cachedir/") << "/var/tmp/cachedir/thumbnails";
    // An empty or relative XDG_CACHE_HOME is not used; the root falls back to .cache/thumbnails
    // under the home folder.
    QTest::newRow("empty") << QByteArray() << QDir::homePath() + "/.cache/thumbnails";
    QTest::newRow("relative is ignored") << QByteArray("cachedir") << QDir::homePath() + "/.cache/thumbnails";
}

void tst_ThumbnailCache::rootFollowsEnvironment()
{
    QFETCH(QByteArray, cacheHome);
    QFETCH(QString, root);
    // The variable is saved and put back around the constructor, so later rows and tests see the
    // old value.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cacheHome);
    const QString found = ThumbnailCache().root();
    qputenv("XDG_CACHE_HOME", saved);
    QCOMPARE(found, root);
}

// Ways an entry or its picture is changed after storing, one per row of entries_data.
enum class Damage {
    None,
    NewerFile,
    ResizedFile,
    ForeignUri,
    Truncated,
    Garbage,
    Absent,
    InLargeFolder,
    KeysWithoutSize
};

void tst_ThumbnailCache::entries_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("found");
    QTest::newRow("valid") << Damage::None << true;
    QTest::newRow("stale mtime") << Damage::NewerFile << false;
    QTest::newRow("stale size") << Damage::ResizedFile << false;
    QTest::newRow("foreign uri") << Damage::ForeignUri << false;
    QTest::newRow("truncated") << Damage::Truncated << false;
    QTest::newRow("not a png") << Damage::Garbage << false;
    QTest::newRow("absent") << Damage::Absent << false;
    QTest::newRow("large folder") << Damage::InLargeFolder << true;
    QTest::newRow("size from the header") << Damage::KeysWithoutSize << true;
}

void tst_ThumbnailCache::entries()
{
    QFETCH(Damage, damage);
    QFETCH(bool, found);
    const QString picture = makePicture(QStringLiteral("foto 1.jpg"), QSize(640, 480));
    // One modification time, written to the file and kept here, lets the damage cases move it by a
    // second or put it back exactly.
    const QDateTime taken = QDateTime::currentDateTime().addDays(-3);
    setModified(picture, taken);
    const ThumbnailCache cache(m_root);
    // stateOf captures the picture's URI, size and time; it is taken again after the damage so
    // that find compares against the changed file.
    ThumbnailCache::FileState file = cache.stateOf(picture);
    QVERIFY(file.cacheable);
    const QImage stored = checkered(QSize(128, 96));
    QVERIFY(cache.store(file, stored, QSize(640, 480), QStringLiteral("image/jpeg")));
    const QString entry = cache.thumbnailPath(file.uri);

    switch (damage) {
    case Damage::None:
        break;
    case Damage::NewerFile:
        setModified(picture, taken.addSecs(1));
        break;
    // Four bytes are appended and the old time put back, so only the size differs from what the
    // entry recorded.
    case Damage::ResizedFile: {
        QFile grown(picture);
        QVERIFY(grown.open(QIODevice::Append));
        grown.write("more");
        grown.close();
        setModified(picture, taken);
        break;
    }
    case Damage::ForeignUri: {
        const QString other = makePicture(QStringLiteral("otra.jpg"), QSize(640, 480));
        setModified(other, taken);
        ThumbnailCache::FileState otherFile = cache.stateOf(other);
        // The other picture gets this one's size and time, and its entry is moved under this
        // picture's entry name, so only the stored URI is wrong.
        otherFile.size = file.size;
        QVERIFY(cache.store(otherFile, stored, QSize(640, 480), QString()));
        QVERIFY(QFile::remove(entry));
        QVERIFY(QFile::rename(cache.thumbnailPath(otherFile.uri), entry));
        break;
    }
    case Damage::Truncated:
        // Half the PNG is cut off, leaving a damaged image.
        QVERIFY(QFile::resize(entry, QFileInfo(entry).size() / 2));
        break;
    case Damage::Garbage: {
        QFile text(entry);
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write("not a picture at all");
        break;
    }
    case Damage::Absent:
        QVERIFY(QFile::remove(entry));
        break;
    case Damage::InLargeFolder:
        // An entry with the same name under large/ is still found.
        QVERIFY(QDir().mkpath(m_root + "/large"));
        QVERIFY(QFile::rename(entry, m_root + "/large/" + QFileInfo(entry).fileName()));
        break;
    case Damage::KeysWithoutSize: {
        // As another program may write it: only the required keys.
        QImage plain = stored;
        // No Thumb::Size and no width or height keys. The row still expects the entry to be
        // accepted and the picture size to be 640 x 480, which the row name says comes from the
        // header.
        plain.setText(QStringLiteral("Thumb::URI"), file.uri);
        // Thumb::MTime holds the picture time as whole seconds since the epoch.
        plain.setText(QStringLiteral("Thumb::MTime"), QString::number(taken.toSecsSinceEpoch()));
        QVERIFY(plain.save(entry, "PNG"));
        break;
    }
    }

    file = cache.stateOf(picture);
    const std::optional<ThumbnailCache::Entry> got = cache.find(file);
    QCOMPARE(got.has_value(), found);
    if (found) {
        QCOMPARE(got->pictureSize, QSize(640, 480));
        // The image is converted because a PNG read back may come in a pixel format other than the
        // RGB32 stored.
        QCOMPARE(got->image.convertToFormat(QImage::Format_RGB32), stored);
    }
}

void tst_ThumbnailCache::writtenEntryCarriesKeysAndModes()
{
    const QString picture = makePicture(QStringLiteral("retrato.jpg"), QSize(300, 400));
    // A fixed UTC time makes Thumb::MTime predictable: 1625394600 seconds since the epoch.
    const QDateTime taken(QDate(2021, 7, 4), QTime(10, 30), QTimeZone::utc());
    setModified(picture, taken);
    const ThumbnailCache cache(m_root);
    const ThumbnailCache::FileState file = cache.stateOf(picture);
    QVERIFY(cache.store(file, checkered(QSize(96, 128)), QSize(300, 400), QStringLiteral("image/jpeg")));

    const QString entry = cache.thumbnailPath(file.uri);
    const QMap<QString, QString> keys = textChunks(entry);
    QCOMPARE(keys.value("Thumb::URI"), "file://" + picture);
    QCOMPARE(keys.value("Thumb::MTime"), QStringLiteral("1625394600"));
    // Thumb::Size is the byte size of the picture file, not of the thumbnail.
    QCOMPARE(keys.value("Thumb::Size"), QString::number(QFileInfo(picture).size()));
    QCOMPARE(keys.value("Thumb::Mimetype"), QStringLiteral("image/jpeg"));
    // Width and height are the picture's, 300 x 400, while the entry image itself is 96 x 128.
    QCOMPARE(keys.value("Thumb::Image::Width"), QStringLiteral("300"));
    QCOMPARE(keys.value("Thumb::Image::Height"), QStringLiteral("400"));
    QVERIFY2(keys.value("Software").startsWith("Tarvelin "), qPrintable(keys.value("Software")));
    QCOMPARE(QImage(entry).size(), QSize(96, 128));

    // The entry is readable only by its owner, and both cache folders are private to their owner.
    QCOMPARE(modeOf(entry), 0600);
    QCOMPARE(modeOf(m_root + "/normal"), 0700);
    QCOMPARE(modeOf(m_root), 0700);
    // Nothing but the entry itself: the temporary file was renamed into place.
    QCOMPARE(QDir(m_root + "/normal").entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(entry).fileName()});
}

void tst_ThumbnailCache::failureEntry()
{
    const QString picture = m_dir->filePath(QStringLiteral("roto.jpg"));
    QFile broken(picture);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8\xFF garbage");
    broken.close();
    const ThumbnailCache cache(m_root);
    ThumbnailCache::FileState file = cache.stateOf(picture);
    QVERIFY(!cache.hasFailure(file));
    QVERIFY(cache.storeFailure(file));

    // Failure marks live under fail/ in a tarvelin- subfolder, apart from normal/.
    const QString entry = cache.failurePath(file.uri);
    QVERIFY2(entry.startsWith(m_root + "/fail/tarvelin-"), qPrintable(entry));
    QVERIFY(QFileInfo::exists(entry));
    QCOMPARE(textChunks(entry).value("Thumb::URI"), "file://" + picture);
    QCOMPARE(modeOf(entry), 0600);
    QCOMPARE(modeOf(m_root + "/fail"), 0700);
    QCOMPARE(modeOf(QFileInfo(entry).absolutePath()), 0700);
    QVERIFY(cache.hasFailure(file));
    // A failure mark does not count as a thumbnail.
    QVERIFY(!cache.find(file));

    // A newer modification time makes the mark stale, so the picture counts as not yet tried.
    setModified(picture, QDateTime::currentDateTime().addSecs(60));
    file = cache.stateOf(picture);
    QVERIFY(!cache.hasFailure(file));
}

void tst_ThumbnailCache::leavesCacheFilesAlone()
{
    const ThumbnailCache cache(m_root);
    const QString picture = makePicture(QStringLiteral("foto.jpg"), QSize(200, 100));
    QVERIFY(cache.store(cache.stateOf(picture), checkered(QSize(128, 64)), QSize(200, 100), QString()));
    const QString entry = cache.thumbnailPath(cache.stateOf(picture).uri);

    // A file inside the cache is not cacheable, and both store calls refuse it, leaving one entry
    // and no fail folder.
    const ThumbnailCache::FileState inside = cache.stateOf(entry);
    QVERIFY(!inside.cacheable);
    QVERIFY(!cache.store(inside, checkered(QSize(128, 64)), QSize(128, 64), QString()));
    QVERIFY(!cache.storeFailure(inside));
    QCOMPARE(QDir(m_root + "/normal").entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(!QFileInfo::exists(m_root + "/fail"));
    // A file that does not exist is not cacheable either.
    QVERIFY(!cache.stateOf(m_dir->filePath(QStringLiteral("missing.jpg"))).cacheable);
}

void tst_ThumbnailCache::sourceWritesAndReadsBack()
{
    const QString picture = makePicture(QStringLiteral("paisaje.jpg"), QSize(1600, 1200));
    const ThumbnailCache cache(m_root);
    const ThumbnailSource source(ThumbnailMaker(Back, Fore), cache);

    // 1600 x 1200 is reduced to 128 x 96 for the cache, keeping its 4:3 shape.
    const ThumbnailSource::Made decoded = source.make(picture, false);
    QVERIFY(decoded.thumbnail);
    QVERIFY(!decoded.fromCache);
    QCOMPARE(decoded.write, ThumbnailSource::Made::Write::Thumbnail);
    QCOMPARE(decoded.reduced.image.size(), QSize(128, 96));
    // writeBack stores the entry with the JPEG MIME type, though the test never passes one.
    QVERIFY(source.writeBack(decoded));
    QCOMPARE(textChunks(cache.thumbnailPath(decoded.file.uri)).value("Thumb::Mimetype"), QStringLiteral("image/jpeg"));

    // The second make reads the entry and needs no write.
    const ThumbnailSource::Made cached = source.make(picture, false);
    QVERIFY(cached.fromCache);
    QCOMPARE(cached.write, ThumbnailSource::Made::Write::Nothing);
    // The cached button is the decoded one, pixel for pixel.
    QCOMPARE(*cached.thumbnail, *decoded.thumbnail);
}

void tst_ThumbnailCache::sourceRecordsFailures()
{
    const QString picture = m_dir->filePath(QStringLiteral("vacia.png"));
    QFile empty(picture);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.write("\x89PNG\r\n\x1a\n truncated");
    empty.close();
    const ThumbnailSource source(ThumbnailMaker(Back, Fore), ThumbnailCache(m_root));

    // The truncated file cannot be decoded, so make asks for a failure mark and writeBack records
    // it.
    const ThumbnailSource::Made first = source.make(picture, false);
    QVERIFY(!first.thumbnail);
    QCOMPARE(first.write, ThumbnailSource::Made::Write::Failure);
    QVERIFY(source.writeBack(first));
    // With the mark found, the second make still gives no thumbnail and writes nothing more.
    const ThumbnailSource::Made second = source.make(picture, false);
    QVERIFY(!second.thumbnail);
    QCOMPARE(second.write, ThumbnailSource::Made::Write::Nothing);
}

void tst_ThumbnailCache::onlyOurOwnFoldersAreUsed_data()
{
    // folder is the path under the root whose mode is changed, empty for the root itself; foreign
    // also hands it to another owner.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("used");
    // Read and execute bits for group and others are accepted, but any write bit for them, sticky
    // or not, or another owner turns the folder away.
    QTest::newRow("private cache") << "" << 0700 << false << true;
    QTest::newRow("others may read") << "" << 0755 << false << true;
    QTest::newRow("size folder others may read") << "normal" << 0755 << false << true;
    QTest::newRow("group may write") << "" << 0770 << false << false;
    QTest::newRow("others may write") << "" << 0757 << false << false;
    QTest::newRow("open to everyone") << "" << 0777 << false << false;
    QTest::newRow("sticky and open") << "" << 01777 << false << false;
    QTest::newRow("size folder open to everyone") << "normal" << 0777 << false << false;
    QTest::newRow("size folder group may write") << "normal" << 0770 << false << false;
    QTest::newRow("failure folder open to everyone") << "fail" << 0777 << false << false;
    QTest::newRow("another user's cache") << "" << 0700 << true << false;
    QTest::newRow("another user's size folder") << "normal" << 0700 << true << false;
}

void tst_ThumbnailCache::onlyOurOwnFoldersAreUsed()
{
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, used);
    const ThumbnailCache cache(m_root);
    const QString picture = makePicture(QStringLiteral("casa.jpg"), QSize(400, 300));
    const QString broken = m_dir->filePath(QStringLiteral("rota.jpg"));
    QFile brokenFile(broken);
    QVERIFY(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("\xFF\xD8\xFF garbage");
    brokenFile.close();
    // One thumbnail and one failure mark are written while the folders are still private.
    QVERIFY(cache.store(cache.stateOf(picture), checkered(QSize(128, 96)), QSize(400, 300), QString()));
    QVERIFY(cache.storeFailure(cache.stateOf(broken)));

    const QString changed = folder.isEmpty() ? m_root : m_root + u'/' + folder;
    QCOMPARE(::chmod(QFile::encodeName(changed).constData(), mode_t(mode)), 0);
    if (foreign && ::chown(QFile::encodeName(changed).constData(), 65534, 65534) != 0)
        QSKIP("Only root can give a folder to another user here.");

    // Changing fail/ leaves thumbnails usable and changing normal/ leaves failures usable; a
    // change to the root affects both.
    const bool thumbnailsUsed = used || folder == QLatin1String("fail");
    const bool failuresUsed = used || folder == QLatin1String("normal");
    QCOMPARE(bool(cache.find(cache.stateOf(picture))), thumbnailsUsed);
    QCOMPARE(cache.hasFailure(cache.stateOf(broken)), failuresUsed);

    // Nothing new goes in either.
    const QString other = makePicture(QStringLiteral("otra.jpg"), QSize(200, 100));
    // Storing is refused exactly where reading is, and then no entry file appears.
    QCOMPARE(cache.store(cache.stateOf(other), checkered(QSize(128, 64)), QSize(200, 100), QString()), thumbnailsUsed);
    QCOMPARE(QFileInfo::exists(cache.thumbnailPath(cache.stateOf(other).uri)), thumbnailsUsed);

    // The explorer decodes the picture itself instead.
    const ThumbnailSource source(ThumbnailMaker(Back, Fore), cache);
    const ThumbnailSource::Made made = source.make(picture, false);
    QVERIFY(made.thumbnail);
    // The source still yields a thumbnail by decoding when the cache is turned away.
    QCOMPARE(made.fromCache, thumbnailsUsed);
    ::chmod(QFile::encodeName(changed).constData(), 0700);
}

QTEST_MAIN(tst_ThumbnailCache)
#include "tst_thumbnailcache.moc"
