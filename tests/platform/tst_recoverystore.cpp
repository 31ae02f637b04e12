// The recovery folder: entries read back whole, private to the user, taken
// back only from programs that are gone, and never from a cut file.
#include "platform/RecoveryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The caption and path contain newlines, the middle part is empty, and the last part has an
// explicit length that keeps a zero byte and the bytes after it, so the read-back test shows all
// of these survive the file format.
RecoveryEntry sampleEntry(const QString &id)
{
    RecoveryEntry entry;
    entry.id = id;
    entry.kind = QStringLiteral("document");
    entry.caption = QStringLiteral("Informe año\n2026.rtf");
    entry.path = QStringLiteral("/home/ana/Informe año\n2026.rtf");
    entry.format = QStringLiteral("rtf");
    // Milliseconds are set, so a round trip that dropped them would fail the comparison.
    entry.time = QDateTime(QDate(2026, 12, 13), QTime(10, 30, 5, 250));
    entry.parts = {QByteArray("{\\rtf1 uno\\par}"), QByteArray(), QByteArray("{\\rtf1 \\'e1\\par}\n\0x", 20)};
    return entry;
}

// A session left behind by a program that is gone: its lock, as a lock file
// of its own is written, names a process that has ended.
QString plantOrphan(const QString &root, const RecoveryEntry &entry)
{
    // The process is started and then waited for until it finishes, so its id names a process that
    // has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForStarted();
    const qint64 gone = ended.processId();
    ended.waitForFinished();
    const QString session = QDir(root).filePath(QStringLiteral("session-gone"));
    QDir().mkpath(session);
    const QString lockPath = QDir(session).filePath(QStringLiteral("session.lock"));
    QByteArray content;
    {
        QLockFile lock(lockPath);
        // QLockFile writes its usual content first. That content is read back so that only the
        // process id on the first line changes and the rest of the format is kept.
        lock.tryLock(0);
        QFile written(lockPath);
        written.open(QIODevice::ReadOnly);
        content = written.readAll();
    }
    // The QLockFile is already destroyed here, which unlocks and removes the file; it is then
    // written afresh with the saved lines, the first now naming the ended process.
    QList<QByteArray> lines = content.split('\n');
    lines[0] = QByteArray::number(gone);
    QFile lock(lockPath);
    lock.open(QIODevice::WriteOnly);
    lock.write(lines.join('\n'));
    lock.close();
    RecoveryStore::write(session, entry);
    return session;
}

} // namespace

class tst_RecoveryStore : public QObject
{
    Q_OBJECT

private slots:
    // The recovery tree is removed after each test, so one test's sessions never appear as orphans
    // in the next.
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() { QDir(root()).removeRecursively(); }
    void entryReadsBackWhole();
    void foldersAndFilesAreTheUsersAlone();
    void orphanIsTakenOnceAndDiscarded();
    void runningProgramKeepsItsEntries();
    void cutEntryIsNotOffered();
    void cleanCloseLeavesNothing();
    void plantedLinkIsRefused();

private:
    // The root lies several levels below the temporary folder, so open must create the missing
    // folders itself.
    QString root() const { return m_dir.filePath(QStringLiteral("state/tarvelin/recovery")); }
    QTemporaryDir m_dir;
};

void tst_RecoveryStore::entryReadsBackWhole()
{
    RecoveryStore store(root());
    QVERIFY(store.open());
    const RecoveryEntry written = sampleEntry(QStringLiteral("a"));
    // An empty string from write means success.
    QCOMPARE(RecoveryStore::write(store.sessionPath(), written), QString());

    bool ok = false;
    // Entries are stored as <id>.entry inside the session folder.
    const RecoveryEntry read = RecoveryStore::read(QDir(store.sessionPath()).filePath(QStringLiteral("a.entry")), &ok);
    QVERIFY(ok);
    QCOMPARE(read.id, written.id);
    QCOMPARE(read.kind, written.kind);
    QCOMPARE(read.caption, written.caption);
    QCOMPARE(read.path, written.path);
    QCOMPARE(read.format, written.format);
    QCOMPARE(read.time, written.time);
    QCOMPARE(read.parts, written.parts);
}

void tst_RecoveryStore::foldersAndFilesAreTheUsersAlone()
{
    QDir().mkpath(root());
    // 0x7777 sets every read, write and execute flag, so open must tighten a folder that already
    // exists, not just set modes on folders it creates.
    QFile::setPermissions(root(), QFileDevice::Permissions(0x7777));
    RecoveryStore store(root());
    QVERIFY(store.open());
    RecoveryStore::write(store.sessionPath(), sampleEntry(QStringLiteral("a")));

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &folder : {root(), store.sessionPath()}) {
        // Only the owner's read, write and execute may remain on the root and on the session
        // folder.
        QCOMPARE(QFileInfo(folder).permissions() & (ownerOnly | others), ownerOnly);
    }
    const QFileInfo entry(QDir(store.sessionPath()).filePath(QStringLiteral("a.entry")));
    // Entry files must be readable and writable by the owner only.
    QCOMPARE(entry.permissions() & (ownerOnly | others), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void tst_RecoveryStore::orphanIsTakenOnceAndDiscarded()
{
    const QString orphan = plantOrphan(root(), sampleEntry(QStringLiteral("left")));
    RecoveryStore store(root());
    QVERIFY(store.open());
    const QList<RecoveryEntry> entries = store.takeOrphans();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().caption, QStringLiteral("Informe año\n2026.rtf"));

    // Another program starting while the question is open does not get them too.
    RecoveryStore other(root());
    QVERIFY(other.open());
    QVERIFY(other.takeOrphans().isEmpty());

    // discardOrphans removes the orphan's session folder but leaves the store's own session.
    store.discardOrphans();
    QVERIFY(!QFileInfo::exists(orphan));
    QVERIFY(QFileInfo::exists(store.sessionPath()));
}

void tst_RecoveryStore::runningProgramKeepsItsEntries()
{
    RecoveryStore running(root());
    QVERIFY(running.open());
    RecoveryStore::write(running.sessionPath(), sampleEntry(QStringLiteral("busy")));

    RecoveryStore starting(root());
    QVERIFY(starting.open());
    // The running store's lock names a live process, so its session is not an orphan, and
    // discardOrphans keeps its entries.
    QVERIFY(starting.takeOrphans().isEmpty());
    starting.discardOrphans();
    QVERIFY(QFileInfo::exists(QDir(running.sessionPath()).filePath(QStringLiteral("busy.entry"))));
}

void tst_RecoveryStore::cutEntryIsNotOffered()
{
    const QString orphan = plantOrphan(root(), sampleEntry(QStringLiteral("cut")));
    {
        // Whole, it would be offered.
        RecoveryStore whole(root());
        QVERIFY(whole.open());
        // The later empty result only means something if the intact orphan is offered, which this
        // block confirms.
        QCOMPARE(whole.takeOrphans().size(), 1);
    }
    QFile file(QDir(orphan).filePath(QStringLiteral("cut.entry")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting three bytes off the end damages the entry, which must then not be offered.
    QVERIFY(file.resize(file.size() - 3));
    file.close();

    RecoveryStore store(root());
    QVERIFY(store.open());
    QVERIFY(store.takeOrphans().isEmpty());
}

void tst_RecoveryStore::cleanCloseLeavesNothing()
{
    RecoveryStore store(root());
    QVERIFY(store.open());
    RecoveryStore::write(store.sessionPath(), sampleEntry(QStringLiteral("a")));
    RecoveryStore::write(store.sessionPath(), sampleEntry(QStringLiteral("b")));
    // remove takes the entry's id, not its file name.
    RecoveryStore::remove(store.sessionPath(), QStringLiteral("a"));
    QCOMPARE(QDir(store.sessionPath()).entryList({QStringLiteral("*.entry")}), QStringList{QStringLiteral("b.entry")});
    // closeCleanly removes the session folder, leaving no folder under the root.
    store.closeCleanly();
    QVERIFY(QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

void tst_RecoveryStore::plantedLinkIsRefused()
{
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QDir().mkpath(QFileInfo(root()).path()));
    // The root itself is a symbolic link to another folder; open must refuse it and write nothing
    // into that folder.
    QVERIFY(QFile::link(elsewhere, root()));
    RecoveryStore store(root());
    QVERIFY(!store.open());
    QVERIFY(QDir(elsewhere).isEmpty());
    // QFile::remove deletes the link itself, not the folder it points to.
    QFile::remove(root());
}

QTEST_MAIN(tst_RecoveryStore)
#include "tst_recoverystore.moc"
