#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// What is kept of one window with unsaved changes.
struct RecoveryEntry
{
    QString id;   // unique within its session
    QString kind; // which window it came from
    QString caption;
    QString path;   // the file it belongs to, empty when it has none
    QString format; // how content is written, e.g. "rtf" or "text"
    QDateTime time;
    // The content in parts that are read back in order.
    QList<QByteArray> parts;
};

// Unsaved work kept on disk, so that it outlives a crash, a kill or a power
// loss: $XDG_STATE_HOME/tarvelin/recovery (~/.local/state when unset).
// Each running program writes into a session folder of its own and holds
// that folder's lock while it runs. A session whose program ended without
// closing it is an orphan, whose entries the next program offers back; a
// program that still runs keeps its lock, so nobody else takes its entries.
// The folders are the user's alone (0700) and so are the files (0600).
class RecoveryStore
{
public:
    explicit RecoveryStore(const QString &root = defaultRoot());
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    static QString defaultRoot();

    // Makes the root and this program's session; false when the root cannot
    // be made or is not the user's own, and then nothing is kept.
    bool open();
    bool isOpen() const { return !m_session.isEmpty(); }
    QString sessionPath() const { return m_session; }

    // Replaces the entry of the same id, atomically. Touches only files, so
    // it may run on any thread. Returns the reason of a failure, or nothing.
    static QString write(const QString &sessionPath, const RecoveryEntry &entry);
    static void remove(const QString &sessionPath, const QString &id);
    // The program ends normally: its session goes with everything in it.
    void closeCleanly();

    // Locks the sessions of programs that are gone and reads their entries,
    // oldest first. Entries that cannot be read are left out.
    QList<RecoveryEntry> takeOrphans();
    // Deletes the sessions takeOrphans() locked.
    void discardOrphans();

    static RecoveryEntry read(const QString &path, bool *ok);

private:
    bool makePrivateFolder(const QString &path) const;

    QString m_root;
    QString m_session;
    std::unique_ptr<QLockFile> m_lock;
    struct Orphan;
    QList<std::shared_ptr<Orphan>> m_orphans;
};
