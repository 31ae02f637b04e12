/*
 * Tests how AppPaths picks the place to read and write a file named beside the program. When the
 * program folder can be written, the file stays there. Otherwise it goes to a per-user folder,
 * named after the application, under XDG_DATA_HOME, and an existing program-folder file is copied
 * there first. init gives each test fresh temporary program and data-home folders and points
 * XDG_DATA_HOME at the second one. cleanup clears the process-wide override and writability check
 * and restores the variable, so no test sees state left by another. ReadOnlyFolder provides a
 * folder that cannot be written even as root, for the checks that need a real unwritable folder.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, and QByteArray equality treats null and empty
// alike, so a missing file compares equal to a null expectation.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when the file opens for writing, which creates or truncates it, and a single write
// call takes every byte.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder that nobody, root included, can create files in. As an ordinary
// user the permission bits do; root needs a read-only bind mount, made in a
// mount namespace of this test process alone so nothing outlives it.
class ReadOnlyFolder
{
public:
    // Stays not ready, and callers then skip, whenever a step fails: the permission change as
    // non-root, or the namespace, bind mount or remount as root.
    ReadOnlyFolder()
    {
        // Owner read and execute without write lets the folder be listed and read but blocks
        // creating files, which holds for any user except root.
        if (geteuid() != 0) {
            m_ready = QFile::setPermissions(m_source.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            m_path = m_source.path();
            return;
        }
        if (!enterPrivateMountNamespace())
            return;
        const QByteArray source = QFile::encodeName(m_source.path());
        const QByteArray target = QFile::encodeName(m_mountPoint.path());
        // The bind mount makes the mount point a second view of the source folder, and only this
        // view is made read-only.
        if (mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        // Recorded before the remount, so the destructor still detaches the bind mount when the
        // read-only remount fails.
        m_mounted = true;
        // MS_RDONLY on a bind mount only takes effect through a later remount that repeats MS_BIND
        // together with MS_REMOUNT.
        m_ready = mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        m_path = m_mountPoint.path();
    }

    // MNT_DETACH unmounts even while something in the view is still open. Write permission goes
    // back on the source so its QTemporaryDir can delete its contents.
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
        QFile::setPermissions(m_source.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    bool ready() const { return m_ready; }
    // The read-only view of the folder.
    QString path() const { return m_path; }
    // Puts a file in the folder from behind its read-only view.
    bool plant(const QString &name, const QByteArray &bytes)
    {
        // As root the source stays writable, because the read-only mount alone blocks writes
        // through the view. As non-root, write permission is taken away again after writing,
        // whether or not the write succeeded.
        QFile::setPermissions(m_source.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const bool written = writeFile(AppPaths::joined(m_source.path(), name), bytes);
        if (geteuid() != 0)
            QFile::setPermissions(m_source.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return written;
    }

private:
    // unshare gives this process its own mount table, and making "/" recursively private keeps
    // later bind mounts from propagating outside it. The static keeps the outcome, so a process
    // enters the namespace at most once and later folders reuse it.
    static bool enterPrivateMountNamespace()
    {
        static const bool entered =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    // m_source holds the files; m_mountPoint only receives the bind mount when running as root.
    QTemporaryDir m_source;
    QTemporaryDir m_mountPoint;
    // Empty until the constructor reaches the point where it chooses which view to expose.
    QString m_path;
    bool m_mounted = false;
    bool m_ready = false;
};

} // namespace

class tst_AppPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chooseFolder_data();
    void chooseFolder();
    void copyOfReadOnlyFileCanBeChanged();
    void dataFolderThatCannotBeMade();
    void followsWritabilityOfOverriddenFolder_data();
    void followsWritabilityOfOverriddenFolder();
    void folderWritability();
    void systemFolders_data();
    void systemFolders();
    void readOnlyProgramFolderEndToEnd();
    void joinedKeepsRootSeparator_data();
    void joinedKeepsRootSeparator();

private:
    // The user folder the tests expect: the application name set in initTestCase, placed in the
    // data-home folder that init puts into XDG_DATA_HOME.
    QString userFolder() const { return AppPaths::joined(m_dataHome->path(), QStringLiteral("Tarvelin")); }

    // Held by pointer so init can make fresh folders for every test and data row, and cleanup can
    // delete them.
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_dataHome;
    // Null when the variable was unset, which tells cleanup to unset it again rather than set it
    // empty.
    QByteArray m_previousDataHome;
};

// The rows show that a folder counts as a system folder when it is /usr or /opt, or lies below
// them, matched on whole path components. So "/usrx/bin" does not count, an "opt" deeper in a home
// folder does not count, "/" does not count, and a trailing separator changes nothing.
void tst_AppPaths::systemFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::newRow("/usr/bin") << "/usr/bin" << true;
    QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true;
    QTest::newRow("/opt/tarvelin/bin") << "/opt/tarvelin/bin" << true;
    QTest::newRow("/usr itself") << "/usr" << true;
    QTest::newRow("trailing separator") << "/opt/" << true;
    QTest::newRow("look-alike name") << "/usrx/bin" << false;
    QTest::newRow("optional in a home") << "/home/ana/opt/bin" << false;
    QTest::newRow("build folder") << "/home/ana/tarvelin/build" << false;
    QTest::newRow("root") << "/" << false;
}

void tst_AppPaths::systemFolders()
{
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QCOMPARE(AppPaths::isSystemFolder(folder), system);
}

void tst_AppPaths::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
    // Read once, before any init overwrites it, so cleanup can put back the value the test process
    // started with.
    m_previousDataHome = qgetenv("XDG_DATA_HOME");
}

void tst_AppPaths::init()
{
    m_program = std::make_unique<QTemporaryDir>();
    m_dataHome = std::make_unique<QTemporaryDir>();
    // Keeps every user-folder copy inside a temporary folder instead of the real data home.
    qputenv("XDG_DATA_HOME", m_dataHome->path().toUtf8());
}

void tst_AppPaths::cleanup()
{
    // The override and the writability check are static state in AppPaths and would otherwise
    // carry into the next test.
    AppPaths::setProgramFolderOverride(QString());
    AppPaths::setWritableCheck(nullptr);
    if (m_previousDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    m_program.reset();
    m_dataHome.reset();
}

// A null array means no file on that side. In every writable row the program file is chosen, even
// over a user copy. In every read-only row the user file is chosen: it holds an existing user
// copy, else a copy of the program file, else nothing.
void tst_AppPaths::chooseFolder_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QByteArray>("besideProgram");
    QTest::addColumn<QByteArray>("inUserFolder");
    QTest::addColumn<bool>("expectUserFolder");
    QTest::addColumn<QByteArray>("expectedContents");

    const QByteArray none;
    QTest::newRow("writable, no file") << true << none << none << false << none;
    QTest::newRow("writable keeps own file over a user copy")
        << true << QByteArray("old\n") << QByteArray("user\n") << false << QByteArray("old\n");
    QTest::newRow("read-only, no file") << false << none << none << true << none;
    QTest::newRow("read-only copies the old file")
        << false << QByteArray("old\n") << none << true << QByteArray("old\n");
    QTest::newRow("read-only prefers the user copy")
        << false << QByteArray("old\n") << QByteArray("user\n") << true << QByteArray("user\n");
    QTest::newRow("read-only, only a user copy")
        << false << none << QByteArray("user\n") << true << QByteArray("user\n");
}

void tst_AppPaths::chooseFolder()
{
    QFETCH(bool, writable);
    QFETCH(QByteArray, besideProgram);
    QFETCH(QByteArray, inUserFolder);
    QFETCH(bool, expectUserFolder);
    QFETCH(QByteArray, expectedContents);

    const QString name = QStringLiteral("Favorites.txt");
    const QString programFile = AppPaths::joined(m_program->path(), name);
    const QString userFile = AppPaths::joined(userFolder(), name);
    if (!besideProgram.isNull())
        QVERIFY(writeFile(programFile, besideProgram));
    if (!inUserFolder.isNull()) {
        QVERIFY(QDir().mkpath(userFolder()));
        QVERIFY(writeFile(userFile, inUserFolder));
    }

    // Writability is passed in explicitly, so the choice does not depend on the real permissions
    // of the temporary folder.
    const QString chosen = AppPaths::resolveBesideProgram(name, m_program->path(), writable, userFolder());

    QCOMPARE(chosen, expectUserFolder ? userFile : programFile);
    // The chosen file exists exactly when contents are expected, so a read-only folder with no
    // file anywhere does not get an empty file made.
    QCOMPARE(QFileInfo::exists(chosen), !expectedContents.isNull());
    QCOMPARE(contents(chosen), expectedContents);
    // Choosing a folder never changes the file beside the program.
    QCOMPARE(contents(programFile), besideProgram);
    if (expectUserFolder) {
        // Callers write with a temporary file beside the target: the folder must exist.
        QVERIFY(QFileInfo(userFolder()).isDir());
    }
}

// The program file has no write bits at all, yet its copy in the user folder must be
// owner-writable, so the read-only permission does not travel with the copy. Appending "0\n" to
// "255\n" must give "255\n0\n".
void tst_AppPaths::copyOfReadOnlyFileCanBeChanged()
{
    const QString programFile = AppPaths::joined(m_program->path(), QStringLiteral("bckcol.cfg"));
    QVERIFY(writeFile(programFile, "255\n"));
    QVERIFY(
        QFile::setPermissions(programFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const QString chosen =
        AppPaths::resolveBesideProgram(QStringLiteral("bckcol.cfg"), m_program->path(), false, userFolder());

    QCOMPARE(chosen, AppPaths::joined(userFolder(), QStringLiteral("bckcol.cfg")));
    QVERIFY(QFile::permissions(chosen).testFlag(QFileDevice::WriteOwner));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write("0\n") == 2);
    file.close();
    QCOMPARE(contents(chosen), QByteArray("255\n0\n"));
}

void tst_AppPaths::dataFolderThatCannotBeMade()
{
    // A plain file where the data folder should be.
    const QString blocked = AppPaths::joined(m_dataHome->path(), QStringLiteral("blocked"));
    // A plain file in the way makes the user folder beneath it impossible to create.
    QVERIFY(writeFile(blocked, "x"));
    const QString userFolderBelowFile = AppPaths::joined(blocked, QStringLiteral("Tarvelin"));
    const QString programFile = AppPaths::joined(m_program->path(), QStringLiteral("preview.html"));

    // Nothing to read beside the program: the unwritable user path, so a save reports its failure.
    QCOMPARE(
        AppPaths::resolveBesideProgram(QStringLiteral("preview.html"), m_program->path(), false, userFolderBelowFile),
        AppPaths::joined(userFolderBelowFile, QStringLiteral("preview.html")));
    // A file beside the program stays readable there.
    QVERIFY(writeFile(programFile, "<html></html>"));
    // With a readable file beside the program, the program file is returned instead of the user
    // path that cannot be made, so reading still works.
    QCOMPARE(
        AppPaths::resolveBesideProgram(QStringLiteral("preview.html"), m_program->path(), false, userFolderBelowFile),
        programFile);
}

void tst_AppPaths::followsWritabilityOfOverriddenFolder_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << true;
    QTest::newRow("not writable") << false;
}

// The injected check records each folder it is asked about and answers with the row's value.
// Exactly one question, about the overridden folder, must reach it, and the user data folder must
// not depend on the override.
void tst_AppPaths::followsWritabilityOfOverriddenFolder()
{
    QFETCH(bool, writable);
    QStringList askedAbout;
    AppPaths::setProgramFolderOverride(m_program->path());
    AppPaths::setWritableCheck([&](const QString &folder) {
        askedAbout << folder;
        return writable;
    });

    const QString name = QStringLiteral("Tarvelin.ini");
    const QString chosen = AppPaths::besideProgram(name);

    QCOMPARE(askedAbout, QStringList{m_program->path()});
    QCOMPARE(AppPaths::programFolder(), m_program->path());
    QCOMPARE(chosen, AppPaths::joined(writable ? m_program->path() : userFolder(), name));
    QCOMPARE(AppPaths::userDataFolder(), userFolder());
}

void tst_AppPaths::folderWritability()
{
    QVERIFY(AppPaths::isFolderWritable(m_program->path()));
    // Deciding writability must leave no entries behind in the folder it probes.
    QCOMPARE(QDir(m_program->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // Neither a missing path nor a plain file counts as a writable folder.
    QVERIFY(!AppPaths::isFolderWritable(AppPaths::joined(m_program->path(), QStringLiteral("missing"))));
    const QString plainFile = AppPaths::joined(m_program->path(), QStringLiteral("file"));
    QVERIFY(writeFile(plainFile, "x"));
    QVERIFY(!AppPaths::isFolderWritable(plainFile));

    ReadOnlyFolder readOnly;
    if (!readOnly.ready())
        QSKIP("no read-only folder can be made here (root without mount rights)");
    // Checked last, because the read-only folder may not be available and QSKIP ends the test
    // there.
    QVERIFY(!AppPaths::isFolderWritable(readOnly.path()));
}

void tst_AppPaths::readOnlyProgramFolderEndToEnd()
{
    ReadOnlyFolder readOnly;
    if (!readOnly.ready())
        QSKIP("no read-only folder can be made here (root without mount rights)");
    // Planted through the source folder, because the read-only view rejects writes even for root.
    QVERIFY(readOnly.plant(QStringLiteral("Favorites.txt"), "http://a.example/\n"));
    AppPaths::setProgramFolderOverride(readOnly.path());

    // No writability check is injected here, so the real check must see the folder as read-only.
    QVERIFY(!AppPaths::programFolderWritable());
    const QString favourites = AppPaths::besideProgram(QStringLiteral("Favorites.txt"));
    QCOMPARE(favourites, AppPaths::joined(userFolder(), QStringLiteral("Favorites.txt")));
    QCOMPARE(contents(favourites), QByteArray("http://a.example/\n"));

    // QSaveFile writes a temporary file beside the target and then renames it, which needs the
    // user folder to exist already.
    QSaveFile save(favourites);
    QVERIFY(save.open(QIODevice::WriteOnly));
    save.write("http://a.example/\nhttp://b.example/\n");
    QVERIFY(save.commit());

    // A second lookup returns the same user file and does not copy the program file over the saved
    // changes.
    QCOMPARE(AppPaths::besideProgram(QStringLiteral("Favorites.txt")), favourites);
    QCOMPARE(contents(favourites), QByteArray("http://a.example/\nhttp://b.example/\n"));
    // The program's own copy is left untouched.
    QCOMPARE(contents(AppPaths::joined(readOnly.path(), QStringLiteral("Favorites.txt"))),
             QByteArray("http://a.example/\n"));

    // With no such file beside the program, the user path is still returned and can be written.
    const QString colour = AppPaths::besideProgram(QStringLiteral("bckcol.cfg"));
    QCOMPARE(colour, AppPaths::joined(userFolder(), QStringLiteral("bckcol.cfg")));
    QVERIFY(writeFile(colour, "16777215"));
}

void tst_AppPaths::joinedKeepsRootSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // A folder and a name are joined with a single separator, and joining to "/" does not produce
    // "//".
    QTest::newRow("folder") << QStringLiteral("/opt/tarvelin") << QStringLiteral("/opt/tarvelin/a.txt");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/a.txt");
}

void tst_AppPaths::joinedKeepsRootSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(AppPaths::joined(folder, QStringLiteral("a.txt")), expected);
}

// No widgets are used, so no GUI application object is needed.
QTEST_GUILESS_MAIN(tst_AppPaths)
#include "tst_apppaths.moc"
