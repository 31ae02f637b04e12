// Writing a user's file: the old content survives every failure, the reason
// is the system's in Spanish, and links, owner and permissions stay.
#include "platform/DurableSave.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::contentOf;
using TestFiles::namesIn;
using TestFiles::put;

// Returns a zeroed stat when the call fails, so later comparisons meet zeros rather than stack
// garbage.
struct stat statOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Old ends in CR LF, so the checks also catch any change to the old file's line ends.
const QByteArray Old = "contenido anterior\r\n";

} // namespace

class tst_DurableSave : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesNewAndReplacedFiles_data();
    void writesNewAndReplacedFiles();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
    void linksAndOwnerAreKept_data();
    void linksAndOwnerAreKept();
    void fullDisk();
    void cancelFromAnotherThread_data();
    void cancelFromAnotherThread();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_DurableSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_DurableSave::writesNewAndReplacedFiles_data()
{
    QTest::addColumn<int>("oldMode");
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<int>("expectedMode");
    // umask can only be read by setting it, so it is set to zero and the old mask put straight
    // back; with a mask of 022, a new file is expected to get 0644.
    const int umaskLeaves = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return int(0666 & ~mask);
    }();
    // An old mode of -1 means no file exists before the write.
    QTest::newRow("new file") << -1 << false << umaskLeaves;
    // A new file written owner-only gets 0600 whatever the umask is.
    QTest::newRow("new private file") << -1 << true << 0600;
    QTest::newRow("old file keeps its mode") << 0640 << false << 0640;
    // Owner-only does not narrow the mode of a file that already exists: 0604 stays 0604.
    QTest::newRow("old file read-only for others") << 0604 << true << 0604;
}

void tst_DurableSave::writesNewAndReplacedFiles()
{
    QFETCH(int, oldMode);
    QFETCH(bool, ownerOnly);
    QFETCH(int, expectedMode);
    const QString path = m_dir->filePath(QStringLiteral("carta.rtf"));
    if (oldMode >= 0) {
        QVERIFY(put(path, Old));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
    }
    const QByteArray part(100000, 'n');
    // The content is given in two parts, and the file must hold them joined, as the check below
    // shows.
    const DurableSave::Outcome outcome = DurableSave::write(path, {part, "fin"}, ownerOnly);
    QVERIFY(outcome.saved);
    QCOMPARE(outcome.reason, QString());
    QCOMPARE(contentOf(path), part + "fin");
    // The mask keeps the permission and special bits and drops the file type bits from st_mode.
    QCOMPARE(int(statOf(path).st_mode & 07777), expectedMode);
    // Only the target is left in the folder, so no temporary or backup file remains after the
    // write.
    QCOMPARE(namesIn(m_dir->path()), QStringList{"carta.rtf"});
}

void tst_DurableSave::failureKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("bytesBeforeFailure");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // Each row lets the simulated disk take the given number of bytes, then fails with that error,
    // and expects its reason in Spanish.
    QTest::newRow("disk full at once") << qint64(0) << ENOSPC << QStringLiteral("No queda espacio en el disco");
    // The content is two parts of 50000 bytes, so failing after 70000 stops the write inside the
    // second part.
    QTest::newRow("disk full mid-way") << qint64(70000) << ENOSPC << QStringLiteral("No queda espacio en el disco");
    QTest::newRow("quota") << qint64(10) << EDQUOT << QStringLiteral("Se ha superado la cuota de disco");
    QTest::newRow("input/output error") << qint64(4096) << EIO << QStringLiteral("Error de entrada/salida del disco");
    QTest::newRow("read-only disk") << qint64(0) << EROFS << QStringLiteral("El disco es de solo lectura");
    // An error with no wording of its own is reported by its system number and the system's text.
    QTest::newRow("a reason without its own words")
        << qint64(1) << ENOLINK << QStringLiteral("Error del sistema 67 (Link has been severed)");
}

void tst_DurableSave::failureKeepsTheOldFile()
{
    QFETCH(qint64, bytesBeforeFailure);
    QFETCH(int, error);
    QFETCH(QString, reason);
    const QString path = m_dir->filePath(QStringLiteral("Favorites.txt"));
    QVERIFY(put(path, Old));
    // The inode is kept to show that after a failure the same file is still in place, not one
    // written again under the same name.
    const ino_t inode = statOf(path).st_ino;

    DurableSave::SimulatedFailure failingDisk(bytesBeforeFailure, error);
    const DurableSave::Outcome outcome = DurableSave::write(path, {QByteArray(50000, 'a'), QByteArray(50000, 'b')});
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(contentOf(path), Old);
    QCOMPARE(statOf(path).st_ino, inode);
    QCOMPARE(namesIn(m_dir->path()), QStringList{"Favorites.txt"});
}

void tst_DurableSave::linksAndOwnerAreKept_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("foreignOwner");
    QTest::addColumn<qint64>("bytesBeforeFailure");
    // The old content is 20 bytes: a disk full after 5 bytes stops its copy,
    // after 30 bytes the rewrite of the file itself.
    QTest::newRow("second hard link") << true << false << qint64(-1);
    QTest::newRow("second hard link, no room for the copy") << true << false << qint64(5);
    QTest::newRow("second hard link, disk full mid-way") << true << false << qint64(30);
    QTest::newRow("another user's file") << false << true << qint64(-1);
    QTest::newRow("another user's file, no room for the copy") << false << true << qint64(5);
    QTest::newRow("another user's file, disk full mid-way") << false << true << qint64(30);
}

void tst_DurableSave::linksAndOwnerAreKept()
{
    QFETCH(bool, hardLink);
    QFETCH(bool, foreignOwner);
    QFETCH(qint64, bytesBeforeFailure);
    const QString path = m_dir->filePath(QStringLiteral("informe.rtf"));
    const QString other = m_dir->filePath(QStringLiteral("copia.rtf"));
    QVERIFY(put(path, Old));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    // Giving the file to another user needs root; otherwise the row is skipped rather than failed.
    if (foreignOwner && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        QSKIP("Only root can give a file to another user here.");
    const struct stat before = statOf(path);

    // A negative byte count means the disk never fails, so no simulated failure is created.
    std::optional<DurableSave::SimulatedFailure> failingDisk;
    if (bytesBeforeFailure >= 0)
        failingDisk.emplace(bytesBeforeFailure, ENOSPC);
    const QByteArray content(100, 'n');
    const DurableSave::Outcome outcome = DurableSave::write(path, content);
    // Resetting ends the simulated failure here, so it covers only the write and not the checks
    // after it.
    failingDisk.reset();

    const QByteArray expected = bytesBeforeFailure < 0 ? content : Old;
    QCOMPARE(outcome.saved, bytesBeforeFailure < 0);
    QCOMPARE(outcome.reason, bytesBeforeFailure < 0 ? QString() : QStringLiteral("No queda espacio en el disco"));
    QCOMPARE(contentOf(path), expected);
    const struct stat after = statOf(path);
    // An unchanged inode and link count show the file was rewritten in place, so a second hard
    // link still shares its content.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // The mode set above must survive whether the write succeeded or failed.
    QCOMPARE(int(after.st_mode & 07777), 0664);
    if (hardLink)
        QCOMPARE(contentOf(other), expected);
    const QStringList names = hardLink ? QStringList{"copia.rtf", "informe.rtf"} : QStringList{"informe.rtf"};
    QCOMPARE(namesIn(m_dir->path()), names);
}

void tst_DurableSave::fullDisk()
{
    // A real disk that fills up: a small memory file system.
    const QString disk = m_dir->filePath(QStringLiteral("disco"));
    QVERIFY(QDir().mkdir(disk));
    // Mounting a 64 KiB memory file system needs root; without it the test is skipped.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("No small file system can be mounted here (needs root and the right to mount).");
    const QString path = QDir(disk).filePath(QStringLiteral("lista.txt"));
    QVERIFY(put(path, Old));

    // The 200 KiB of content cannot fit in the 64 KiB file system, so the write must run out of
    // space.
    const DurableSave::Outcome outcome = DurableSave::write(path, QByteArray(200 * 1024, 'x'));
    const QByteArray kept = contentOf(path);
    const QStringList names = namesIn(disk);
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);

    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.reason, QStringLiteral("No queda espacio en el disco"));
    QCOMPARE(kept, Old);
    QCOMPARE(names, QStringList{"lista.txt"});
}

void tst_DurableSave::cancelFromAnotherThread_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<int>("cancelAfterBytes");
    // A cancel count of -1 means no cancel, 0 a cancel given before the writer starts, and 1 a
    // cancel once the first byte is written.
    QTest::newRow("not cancelled") << false << -1;
    QTest::newRow("cancelled before it starts") << false << 0;
    QTest::newRow("cancelled while writing") << false << 1;
    QTest::newRow("second hard link, not cancelled") << true << -1;
    QTest::newRow("second hard link, cancelled while writing") << true << 1;
}

void tst_DurableSave::cancelFromAnotherThread()
{
    QFETCH(bool, hardLink);
    QFETCH(int, cancelAfterBytes);
    const QString path = m_dir->filePath(QStringLiteral("grande.rtf"));
    const QString other = m_dir->filePath(QStringLiteral("copia.rtf"));
    QVERIFY(put(path, Old));
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    // 48 parts of 1 MiB each give a write long enough for a cancel after its first byte to land
    // before it ends.
    const QByteArrayList parts(48, QByteArray(1024 * 1024, 'n'));

    DurableSave::Control control;
    // A cancel given before the write starts must be accepted.
    if (cancelAfterBytes == 0)
        QVERIFY(control.cancel());
    DurableSave::Outcome outcome;
    std::thread writer([&] { outcome = DurableSave::write(path, parts, false, &control); });
    bool cancelTaken = cancelAfterBytes == 0;
    if (cancelAfterBytes > 0) {
        // Spins until the writer reports the given number of bytes written, so the cancel falls in
        // the middle of the write.
        while (control.written() < cancelAfterBytes) { }
        cancelTaken = control.cancel();
        // Only a cancel that comes after the new content went in for good is refused.
        QVERIFY(cancelTaken);
    }
    writer.join();

    // Saved and cancelled exclude each other, and a cancel leaves no reason, since it is not a
    // failure.
    QCOMPARE(outcome.saved, !cancelTaken);
    QCOMPARE(outcome.cancelled, cancelTaken);
    QCOMPARE(outcome.reason, QString());
    if (cancelTaken) {
        QCOMPARE(contentOf(path), Old);
    } else {
        // An uncancelled write reports every byte: 48 times 1024 times 1024, which is 50331648.
        QCOMPARE(control.written(), qint64(48) * 1024 * 1024);
        QCOMPARE(contentOf(path), parts.join());
    }
    if (hardLink)
        QCOMPARE(contentOf(other), contentOf(path));
    const QStringList names = hardLink ? QStringList{"copia.rtf", "grande.rtf"} : QStringList{"grande.rtf"};
    QCOMPARE(namesIn(m_dir->path()), names);
}

QTEST_GUILESS_MAIN(tst_DurableSave)
#include "tst_durablesave.moc"
