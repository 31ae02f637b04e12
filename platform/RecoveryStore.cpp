/*
 * Keeps copies of unsaved documents in a session folder per run under a private root, each folder
 * held by a lock file while its program runs. open makes the root and a fresh session folder and
 * takes its lock. write and remove add and drop one entry file there, and closeCleanly deletes the
 * session. takeOrphans locks the session folders whose owners are gone and reads their whole
 * entries; discardOrphans deletes those folders afterwards. An entry file is a magic line, one
 * line of JSON describing it, then the bytes of its parts back to back.
 */
#include "platform/RecoveryStore.h"

#include "platform/DurableSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QUuid>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr auto Magic = "TARVELIN-RECOVERY 1\n";
constexpr auto LockName = "session.lock";
constexpr auto EntrySuffix = ".entry";
constexpr auto SessionPrefix = "session-";

const QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString entryPath(const QString &session, const QString &id)
{
    return QDir(session).filePath(id + QLatin1String(EntrySuffix));
}

// Lock files that only a dead program makes stale, however old they are.
std::unique_ptr<QLockFile> makeLock(const QString &session)
{
    auto lock = std::make_unique<QLockFile>(QDir(session).filePath(QLatin1String(LockName)));
    lock->setStaleLockTime(0);
    return lock;
}

QJsonObject header(const RecoveryEntry &entry)
{
    QJsonArray sizes;
    for (const QByteArray &part : entry.parts)
        sizes.append(double(part.size()));
    return {{QStringLiteral("kind"), entry.kind},
            {QStringLiteral("caption"), entry.caption},
            {QStringLiteral("path"), entry.path},
            {QStringLiteral("format"), entry.format},
            {QStringLiteral("time"), entry.time.toString(Qt::ISODateWithMs)},
            {QStringLiteral("parts"), sizes}};
}

// The entries go while the lock still keeps other programs out.
void removeSession(const QString &session, QLockFile &lock)
{
    QDir folder(session);
    for (const QString &entry : folder.entryList({u'*' + QLatin1String(EntrySuffix)}, QDir::Files))
        folder.remove(entry);
    lock.unlock();
    // removeRecursively then takes the lock file and whatever else is left.
    folder.removeRecursively();
}

} // namespace

struct RecoveryStore::Orphan
{
    QString folder;
    std::unique_ptr<QLockFile> lock;
};

RecoveryStore::RecoveryStore(const QString &root)
    : m_root(root)
{ }

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::defaultRoot()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require, and
    // ~/.local/state is used instead.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("tarvelin/recovery"));
}

bool RecoveryStore::makePrivateFolder(const QString &path) const
{
    // mkpath also succeeds for a folder that already exists, so the checks below decide about an
    // existing one.
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    // Someone else's folder, or a link planted where ours should be, is not
    // where the user's unsaved text goes.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return false;
    // The folder ends up with mode 0700, whatever mode it had before.
    return QFile::setPermissions(path, OwnerOnlyFolder);
}

bool RecoveryStore::open()
{
    // A second open keeps the session it already has.
    if (isOpen())
        return true;
    if (!makePrivateFolder(m_root))
        return false;
    // A random UUID name keeps runs that share the root from picking the same folder.
    const QString session =
        QDir(m_root).filePath(QLatin1String(SessionPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!makePrivateFolder(session))
        return false;
    m_lock = makeLock(session);
    // tryLock(0) does not wait. On failure the new folder is deleted and m_session stays empty.
    if (!m_lock->tryLock(0)) {
        QDir(session).removeRecursively();
        return false;
    }
    m_session = session;
    return true;
}

QString RecoveryStore::write(const QString &sessionPath, const RecoveryEntry &entry)
{
    // Compact JSON holds no line break, so the header is exactly the second line, which read takes
    // with readLine.
    const QByteArray head = QJsonDocument(header(entry)).toJson(QJsonDocument::Compact) + '\n';
    // An entry's file path depends only on the session and its id, so writing the same id again
    // goes to the same file.
    return DurableSave::write(entryPath(sessionPath, entry.id), QByteArrayList{Magic, head} + entry.parts, true).reason;
}

void RecoveryStore::remove(const QString &sessionPath, const QString &id)
{
    // With no session path, nothing is removed.
    if (!sessionPath.isEmpty())
        QFile::remove(entryPath(sessionPath, id));
}

void RecoveryStore::closeCleanly()
{
    if (!isOpen())
        return;
    // removeSession releases m_lock; reset then destroys the QLockFile.
    removeSession(m_session, *m_lock);
    m_lock.reset();
    m_session.clear();
}

RecoveryEntry RecoveryStore::read(const QString &path, bool *ok)
{
    *ok = false;
    RecoveryEntry entry;
    QFile file(path);
    // readLine keeps the newline, and the magic text ends in one, so the whole first line must
    // match.
    if (!file.open(QIODevice::ReadOnly) || file.readLine() != Magic)
        return entry;
    const QJsonObject head = QJsonDocument::fromJson(file.readLine()).object();
    // completeBaseName drops only the last suffix, giving back the id that entryPath joined to
    // ".entry".
    entry.id = QFileInfo(path).completeBaseName();
    entry.kind = head.value(QStringLiteral("kind")).toString();
    entry.caption = head.value(QStringLiteral("caption")).toString();
    entry.path = head.value(QStringLiteral("path")).toString();
    entry.format = head.value(QStringLiteral("format")).toString();
    entry.time = QDateTime::fromString(head.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    for (const QJsonValue size : head.value(QStringLiteral("parts")).toArray()) {
        const qint64 length = qint64(size.toDouble(-1));
        // A missing or non-numeric size reads as -1. That, a negative size or one longer than the
        // unread bytes stops reading with ok still false.
        if (length < 0 || length > file.bytesAvailable())
            return entry;
        entry.parts.append(file.read(length));
    }
    // A cut file (a disk that filled up) is not offered as whole.
    *ok = !entry.kind.isEmpty() && file.atEnd();
    return entry;
}

QList<RecoveryEntry> RecoveryStore::takeOrphans()
{
    QList<RecoveryEntry> entries;
    const QDir root(m_root);
    const QStringList sessions =
        root.entryList({QLatin1String(SessionPrefix) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : sessions) {
        const QString folder = root.filePath(name);
        // The program's own session is skipped, so its live entries are not offered as orphans.
        if (folder == m_session)
            continue;
        auto orphan = std::make_shared<Orphan>();
        orphan->folder = folder;
        orphan->lock = makeLock(folder);
        if (!orphan->lock->tryLock(0))
            continue;
        // The lock is kept in m_orphans, so no other program takes the same folder before
        // discardOrphans deletes it.
        m_orphans.append(orphan);
        const QStringList files = QDir(folder).entryList({u'*' + QLatin1String(EntrySuffix)}, QDir::Files);
        for (const QString &file : files) {
            bool ok = false;
            const RecoveryEntry entry = read(QDir(folder).filePath(file), &ok);
            // Broken or cut entries are left out here but stay on disk until discardOrphans.
            if (ok)
                entries.append(entry);
        }
    }
    // Oldest first, by saved time.
    std::sort(entries.begin(), entries.end(),
              [](const RecoveryEntry &a, const RecoveryEntry &b) { return a.time < b.time; });
    return entries;
}

void RecoveryStore::discardOrphans()
{
    // Folders that held only broken entries are deleted too, since every folder locked by
    // takeOrphans was kept whatever it held.
    for (const std::shared_ptr<Orphan> &orphan : std::as_const(m_orphans))
        removeSession(orphan->folder, *orphan->lock);
    m_orphans.clear();
}
