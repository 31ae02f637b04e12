/*
 * Checks the basThumbs settings helpers and its folder dialog against a temporary INI file. init
 * points the assignable basThumbs::IniFilePath() at a new temporary file, and cleanup clears it,
 * so each test starts with no file and the next lookup recomputes the path. ReadIni takes a
 * section, a key and a default. WriteIni takes a section, a key and a value, returns 1 on success
 * and 0 on failure, and deletes entries when given an empty value or key. The byte-exact file
 * comparisons fix the order, spelling and line endings that a write must keep. BrowseForFolder is
 * driven through TestSupport::onNextModal, whose handler receives the next modal dialog shown.
 */
#include "photos/basThumbs.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class tst_basThumbs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settingsFileBesideProgram();
    void absentFileGivesDefaults_data();
    void absentFileGivesDefaults();
    void readsWhatItWrote();
    void namesMatchWithoutCase();
    void writeKeepsOtherLinesAndOrder();
    void writeKeepsWhatItDoesNotKnow();
    void deletion_data();
    void deletion();
    void deletingFromAbsentFileCreatesNothing();
    void longValueIsCut_data();
    void longValueIsCut();
    void readsHandWrittenFiles_data();
    void readsHandWrittenFiles();
    void failedWriteIsReported();
    void browseReturnsChosenFolder();
    void browseCancelledGivesEmptyText();
    void browseFromVanishedFolder();

private:
    // Reads from section "Main", the section every test here writes to.
    QString read(const QString &key, const QString &defaultValue = QString())
    {
        return basThumbs::ReadIni(QStringLiteral("Main"), key, defaultValue);
    }
    // Raw bytes of the settings file, or empty when it cannot be opened, so an absent file and an
    // empty one look the same to the comparisons.
    QByteArray fileText() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Held by pointer so that init can make a fresh temporary folder for each test and cleanup can
    // delete it right after clearing the path.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void tst_basThumbs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("Tarvelin.ini"));
    // IniFilePath() returns a reference to the path basThumbs uses, so assigning to it redirects
    // every later read and write.
    basThumbs::IniFilePath() = m_file;
}

void tst_basThumbs::cleanup()
{
    basThumbs::IniFilePath().clear();
    m_dir.reset();
}

void tst_basThumbs::settingsFileBesideProgram()
{
    // With the path cleared, the first ReadIni fills it in from the program's folder and
    // executable name, which here gives tst_basthumbs.ini beside the test binary.
    basThumbs::IniFilePath().clear();
    // The file named after the executable is computed on first use and kept;
    // reading it does not create it.
    const QString value =
        basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("No Such Key"), QStringLiteral("x"));
    QCOMPARE(value, QStringLiteral("x"));
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_basthumbs.ini");
    QCOMPARE(basThumbs::IniFilePath(), expected);
    QVERIFY(!QFile::exists(expected));
}

void tst_basThumbs::absentFileGivesDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");
    // Each row expects what ReadIni returns with no file at all: the default itself with its
    // trailing blanks removed, so "abc  " comes back as "abc".
    QTest::newRow("last path") << "Last Path"
                               << "/home/ana/Pictures"
                               << "/home/ana/Pictures";
    QTest::newRow("position") << "Window Position"
                              << ""
                              << "";
    QTest::newRow("maximized") << "Maximized"
                               << "False"
                               << "False";
    QTest::newRow("default loses trailing blanks") << "Other"
                                                   << "abc  "
                                                   << "abc";
}

void tst_basThumbs::absentFileGivesDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QCOMPARE(read(key, defaultValue), expected);
    // Reading with no file must never create one.
    QVERIFY(!QFile::exists(m_file));
}

void tst_basThumbs::readsWhatItWrote()
{
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/srv/fotos")), 1);
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Window Position"),
                                 QStringLiteral("1200, 900, 6000, 5400")),
             1);
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Maximized"), QStringLiteral("False")), 1);
    // The first write creates the file with the section header. Later new keys are appended in
    // call order, each on its own line ending in '\n'.
    QCOMPARE(fileText(), QByteArray("[Main]\nLast Path=/srv/fotos\nWindow Position=1200, 900, 6000, 5400\n"
                                    "Maximized=False\n"));
    QCOMPARE(read(QStringLiteral("Window Position")), QStringLiteral("1200, 900, 6000, 5400"));
    // Rewriting an existing key replaces its value in place, and the non-ASCII path must come back
    // unchanged on the next read.
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/srv/más fotos")),
             1);
    QCOMPARE(read(QStringLiteral("Last Path")), QStringLiteral("/srv/más fotos"));
}

void tst_basThumbs::namesMatchWithoutCase()
{
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/a"));
    // This write lands on the same entry, although both its section and key differ in case from
    // the first.
    basThumbs::WriteIni(QStringLiteral("MAIN"), QStringLiteral("last path"), QStringLiteral("/b"));
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("main"), QStringLiteral("LAST PATH"), QString()), QStringLiteral("/b"));
    // One section and one key, spelt as first written.
    QCOMPARE(fileText(), QByteArray("[Main]\nLast Path=/b\n"));
}

void tst_basThumbs::writeKeepsOtherLinesAndOrder()
{
    // Existing content: another section first, then Main with two keys in a set order.
    writeFile("[Other]\nx=1\n[Main]\nMaximized=True\nLast Path=/a\n");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Maximized"), QStringLiteral("False"));
    // Maximized is changed where it stands, and the new key is appended after Main's last line, so
    // Last Path keeps its place between them.
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Window Position"), QStringLiteral("1, 2, 3, 4"));
    QCOMPARE(fileText(),
             QByteArray("[Other]\nx=1\n[Main]\nMaximized=False\nLast Path=/a\nWindow Position=1, 2, 3, 4\n"));
}

void tst_basThumbs::writeKeepsWhatItDoesNotKnow()
{
    // A comment line, CRLF line ends and bytes that are not UTF-8.
    writeFile("; photo explorer\r\n[Main]\r\nLast Path=/fotos/a\xf1o \x80\r\nMaximized=True\r\n");
    // Those bytes are read as the expected string shows.
    QCOMPARE(read(QStringLiteral("Last Path")), QStringLiteral("/fotos/año €"));
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Maximized"), QStringLiteral("False")), 1);
    // Changing another key leaves the comment, the CRLF ends and the original bytes of Last Path
    // exactly as they were.
    QCOMPARE(fileText(),
             QByteArray("; photo explorer\r\n[Main]\r\nLast Path=/fotos/a\xf1o \x80\r\nMaximized=False\r\n"));
}

void tst_basThumbs::deletion_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    // Every expected result starts with this unchanged [Other] part, since only Main may be
    // touched.
    const QByteArray other = "[Other]\nLast Path=/keep\n";
    QTest::newRow("key with empty value") << "Main"
                                          << "Last Path"
                                          << "" << (other + "[Main]\nMaximized=True\n");
    QTest::newRow("key in other case") << "main"
                                       << "LAST PATH"
                                       << "" << (other + "[Main]\nMaximized=True\n");
    // An empty key removes the whole section with all its lines; the value, here "anything", plays
    // no part.
    QTest::newRow("section with empty key") << "Main"
                                            << ""
                                            << "anything" << other;
    QTest::newRow("section in other case") << "MAIN"
                                           << ""
                                           << "" << other;
    // Deleting what is not there still reports success and leaves the file byte for byte as
    // written.
    QTest::newRow("absent key") << "Main"
                                << "Nothing"
                                << "" << (other + "[Main]\nLast Path=/a\nMaximized=True\n");
    QTest::newRow("absent section") << "Nothing"
                                    << ""
                                    << "" << (other + "[Main]\nLast Path=/a\nMaximized=True\n");
}

void tst_basThumbs::deletion()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    writeFile("[Other]\nLast Path=/keep\n[Main]\nLast Path=/a\nMaximized=True\n");
    // Every row reports 1, whether or not anything was removed.
    QCOMPARE(basThumbs::WriteIni(section, key, value), 1);
    QCOMPARE(fileText(), expected);
    // Other has a Last Path with the same name as Main's, so this shows that a deletion stays
    // inside the named section.
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Other"), QStringLiteral("Last Path"), QString()),
             QStringLiteral("/keep"));
}

void tst_basThumbs::deletingFromAbsentFileCreatesNothing()
{
    // Deleting a key and then a whole section from a file that does not exist both succeed, and
    // neither creates the file.
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()), 1);
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QString(), QString()), 1);
    QVERIFY(!QFile::exists(m_file));
}

void tst_basThumbs::longValueIsCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("fits") << 2047 << 2047;
    // Reads return at most 2047 characters, so a 2048-character value comes back without its last
    // character.
    QTest::newRow("one over") << 2048 << 2047;
    QTest::newRow("far over") << 5000 << 2047;
}

void tst_basThumbs::longValueIsCut()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    QString value;
    // Builds a value cycling through a to z; for example, a length of 28 gives "abc...zab".
    for (int i = 0; i < length; ++i)
        value += QChar(u'a' + i % 26);
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), value);
    // Only the read is cut; the following check shows that the write stores the whole value,
    // encoded as UTF-8.
    QCOMPARE(read(QStringLiteral("Last Path")), value.left(expected));
    // The file itself keeps the whole value.
    QVERIFY(fileText().contains(value.toUtf8()));
}

void tst_basThumbs::readsHandWrittenFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // Blanks around the header name, the key and the value are ignored, but a blank inside the
    // value stays, as in "/x y".
    QTest::newRow("blanks around") << QByteArray("  [ Main ]\r\n  Last Path  =  /x y  \r\n") << "/x y";
    // Double quotes around a value are removed, and the blanks they enclose are kept.
    QTest::newRow("quoted") << QByteArray("[Main]\nLast Path=\" /q \"\n") << " /q ";
    // Comment lines, lines without '=' and a line with an empty key are passed over.
    QTest::newRow("comment and junk") << QByteArray("; note\n[Main]\ngarbage line\n=nokey\nLast Path=/ok\n") << "/ok";
    QTest::newRow("latin-1") << QByteArray("[Main]\nLast Path=/fotos/a\xf1o\n") << QStringLiteral("/fotos/año");
    QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbf[Main]\nLast Path=/fotos/a\xc3\xb1o\n")
                                     << QStringLiteral("/fotos/año");
    // Null bytes and bracket junk with no usable header. Taking sizeof minus one keeps the
    // embedded nulls but drops the literal's closing null.
    static const char garbage[] = "\x00\xff\xfe[\x01\x02]]]=\n\x00\x00Last Path\n";
    QTest::newRow("binary garbage") << QByteArray(garbage, sizeof garbage - 1) << "default";
    // A key written before any section header belongs to no section, so Main has no Last Path and
    // the default is returned.
    QTest::newRow("key outside section") << QByteArray("Last Path=/nowhere\n[Main]\n") << "default";
    QTest::newRow("empty") << QByteArray() << "default";
}

void tst_basThumbs::readsHandWrittenFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    writeFile(file);
    QCOMPARE(read(QStringLiteral("Last Path"), QStringLiteral("default")), expected);
}

void tst_basThumbs::failedWriteIsReported()
{
    // The folder for this path does not exist, so the file cannot be written and WriteIni must
    // report 0.
    basThumbs::IniFilePath() = m_dir->filePath(QStringLiteral("no/such/folder/x.ini"));
    QCOMPARE(basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/a")), 0);
}

void tst_basThumbs::browseReturnsChosenFolder()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("Fotos")));
    const QString start = root.filePath(QStringLiteral("Fotos"));
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString startFolder;
    // The handler records what the dialog was opened with and accepts it unchanged, so the folder
    // returned should be the start folder.
    TestSupport::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        mode = dialog->fileMode();
        startFolder = dialog->directory().absolutePath();
        static_cast<QDialog *>(dialog)->accept();
    });
    const QString chosen =
        basThumbs::BrowseForFolder(nullptr, QStringLiteral("Seleccione un archivo con Imágenes..."), start);
    QCOMPARE(title, QStringLiteral("Seleccione un archivo con Imágenes..."));
    // The dialog must be set to pick folders, not files.
    QCOMPARE(mode, QFileDialog::Directory);
    QCOMPARE(startFolder, start);
    QCOMPARE(chosen, start);
}

void tst_basThumbs::browseCancelledGivesEmptyText()
{
    // Rejecting the dialog must give an empty string, not the start folder.
    TestSupport::onNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    QCOMPARE(basThumbs::BrowseForFolder(nullptr, QStringLiteral("p"), QDir::tempPath()), QString());
}

void tst_basThumbs::browseFromVanishedFolder()
{
    bool shown = false;
    // A start folder that does not exist still shows the dialog; shown records that the modal was
    // a QFileDialog.
    TestSupport::onNextModal([&](QWidget *modal) {
        shown = qobject_cast<QFileDialog *>(modal) != nullptr;
        qobject_cast<QDialog *>(modal)->reject();
    });
    QCOMPARE(basThumbs::BrowseForFolder(nullptr, QStringLiteral("p"), QStringLiteral("/no/such/folder/anywhere")),
             QString());
    QVERIFY(shown);
}

QTEST_MAIN(tst_basThumbs)
#include "tst_basthumbs.moc"
