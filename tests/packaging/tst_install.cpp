/*
 * Installs the build into a fresh temporary prefix with the CMake install command, then checks the
 * installed tree as a desktop would find it. initTestCase runs the install once and parses the
 * [Desktop Entry] group of the installed desktop file into m_desktopEntry. Every later test reads
 * either files under m_prefix or that parsed map, so nothing after it means anything if
 * initTestCase fails. The run helper starts external tools (ldd, desktop-file-validate and
 * appstreamcli, each located with tool) and returns their exit code with their merged output for
 * failure messages. The data-driven tests give one row per installed path, icon size or desktop
 * entry item.
 */
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Installs this build into a temporary prefix with cmake --install and checks
// what a desktop finds there.
class tst_Install : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void installedFiles_data();
    void installedFiles();
    void programFindsItsLibrariesAndWebEngine();
    void iconSizes_data();
    void iconSizes();
    void desktopEntryValidates();
    void desktopEntryLists_data();
    void desktopEntryLists();
    void desktopEntryPassesFilesAndLinks();
    void desktopEntryFindsIconAndProgram();
    void metainfoValidatesWithDesktopEntry();
    void metainfoReleaseIsProgramVersion();

private:
    // Joins a path relative to the install prefix; for example, "bin/tarvelin" becomes that file
    // inside the temporary folder.
    QString installed(const QString &relativePath) const { return m_prefix.filePath(relativePath); }
    QString desktopEntryPath() const
    {
        return installed(QStringLiteral("share/applications/org.tarvelin.Tarvelin.desktop"));
    }
    // Value of a key from the main group as parsed in initTestCase. An absent key gives an empty
    // string, so the split and section calls in the tests then yield empty results.
    QString desktopValue(const QString &key) const { return m_desktopEntry.value(key); }
    static QString tool(const QString &name);
    // Returns the exit code and the merged output. The code is -1 when the program did not finish
    // in time or did not exit normally.
    static QPair<int, QString> run(const QString &program, const QStringList &arguments);

    // The temporary install prefix; QTemporaryDir removes it together with the test object.
    QTemporaryDir m_prefix;
    QHash<QString, QString> m_desktopEntry;
};

// Pixel sizes of the fixed-size PNG icons expected under hicolor; iconSizes and
// desktopEntryFindsIconAndProgram both walk this table.
static const int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString tst_Install::tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    // findExecutable searches PATH. An empty result is returned as is, and every caller QVERIFYs
    // it, so a missing tool fails the test after this warning.
    if (path.isEmpty())
        qWarning("%s is missing: scripts/install-deps.sh installs it", qPrintable(name));
    return path;
}

QPair<int, QString> tst_Install::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Merging the error channel into the output lets a failure message show everything the tool
    // printed in one string.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits at most 120000 ms. A timeout or a crash reports -1, so the caller's code == 0 check
    // fails rather than reading an exit code that was never set.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromLocal8Bit(process.readAll())};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

void tst_Install::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // Runs "cmake --install <build dir> --prefix <temp dir>"; the command and the build folder
    // come from string macros given to the compilation.
    const auto [code, output] =
        run(QStringLiteral(TARVELIN_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(TARVELIN_BUILD_DIR),
                                                     QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(code == 0, qPrintable(output));

    QFile entry(desktopEntryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    // Only keys inside [Desktop Entry] are kept. Any other group header switches collection off
    // until that header appears again.
    bool inMainGroup = false;
    while (!entry.atEnd()) {
        // Lines are trimmed, so indented entries and CR line ends still parse. The key is the text
        // before the first '=' and the value is all after it, so "Exec=a=b" stores Exec as "a=b".
        // A later repeat of a key replaces the earlier one.
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.contains(u'='))
            m_desktopEntry.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
}

void tst_Install::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    // The expected executable bit: the program and the helper must be runnable, and the data files
    // must not be.
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << QStringLiteral("bin/tarvelin") << true;
    QTest::newRow("metafile helper") << QStringLiteral("libexec/tarvelin/tarvelin-metafile") << true;
    QTest::newRow("desktop entry") << QStringLiteral("share/applications/org.tarvelin.Tarvelin.desktop") << false;
    QTest::newRow("metainfo") << QStringLiteral("share/metainfo/org.tarvelin.Tarvelin.metainfo.xml") << false;
    QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/tarvelin.svg") << false;
    QTest::newRow("readme") << QStringLiteral("share/doc/tarvelin/README.md") << false;
    QTest::newRow("artwork licences") << QStringLiteral("share/doc/tarvelin/ARTWORK.md") << false;
}

void tst_Install::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(path));
    // An empty file would pass isFile, so a non-zero size is required as well.
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
}

void tst_Install::programFindsItsLibrariesAndWebEngine()
{
    const QString ldd = tool(QStringLiteral("ldd"));
    QVERIFY(!ldd.isEmpty());
    const auto [code, output] = run(ldd, {installed(QStringLiteral("bin/tarvelin"))});
    // ldd prints "not found" for each dependency it cannot resolve; either that or a non-zero exit
    // fails the test.
    QVERIFY2(code == 0 && !output.contains(QLatin1String("not found")), qPrintable(output));

    // The library must come from the prefix, not from the build it was made in.
    static const QRegularExpression libraryLine(QStringLiteral(R"(libtarvelin\.so => (\S+))"));
    // Captures the resolved path from a line such as "libtarvelin.so => /prefix/lib/libtarvelin.so
    // (0x...)"; no such line fails the test with the whole ldd output.
    const QRegularExpressionMatch match = libraryLine.match(output);
    QVERIFY2(match.hasMatch(), qPrintable(output));
    const QFileInfo library(match.captured(1));
    // Both sides are made canonical, so a prefix reached through a symbolic link still compares
    // equal to the resolved library path.
    QVERIFY2(library.canonicalFilePath().startsWith(QFileInfo(m_prefix.path()).canonicalFilePath()),
             qPrintable(library.filePath()));
    // The program loads the web engine and printing from beside that library.
    for (const char *name : {"libtarvelin-webengine.so", "libtarvelin-print.so"}) {
        // Each module is looked up in the same folder as the resolved libtarvelin.so and then gets
        // its own ldd check.
        const QFileInfo module(library.dir().filePath(QLatin1String(name)));
        QVERIFY2(module.isFile(), qPrintable(module.filePath()));
        const auto [moduleCode, moduleOutput] = run(ldd, {module.filePath()});
        QVERIFY2(moduleCode == 0 && !moduleOutput.contains(QLatin1String("not found")), qPrintable(moduleOutput));
    }
}

void tst_Install::iconSizes_data()
{
    QTest::addColumn<int>("size");
    // One row per entry of IconSizes, named like "48x48".
    for (int size : IconSizes)
        QTest::addRow("%dx%d", size, size) << size;
}

void tst_Install::iconSizes()
{
    QFETCH(int, size);
    QImageReader reader(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tarvelin.png").arg(size)));
    // QImageReader reads only the header here, so this checks the format and the declared size;
    // for example, the 48 row needs a 48x48 PNG at share/icons/hicolor/48x48/apps/tarvelin.png.
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), QSize(size, size));
}

void tst_Install::desktopEntryValidates()
{
    const QString validator = tool(QStringLiteral("desktop-file-validate"));
    QVERIFY(!validator.isEmpty());
    const auto [code, output] = run(validator, {desktopEntryPath()});
    QVERIFY2(code == 0, qPrintable(output));
    // Hints are advice (an office program that is also a browser has two main
    // categories); errors and warnings are not accepted.
    QVERIFY2(!output.contains(QLatin1String(": error:")) && !output.contains(QLatin1String(": warning:")),
             qPrintable(output));
}

void tst_Install::desktopEntryLists_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("item");
    QTest::newRow("office program") << QStringLiteral("Categories") << QStringLiteral("Office");
    QTest::newRow("web browser") << QStringLiteral("Categories") << QStringLiteral("WebBrowser");
    QTest::newRow("rich text") << QStringLiteral("MimeType") << QStringLiteral("text/rtf");
    QTest::newRow("html") << QStringLiteral("MimeType") << QStringLiteral("text/html");
    QTest::newRow("plain text") << QStringLiteral("MimeType") << QStringLiteral("text/plain");
    QTest::newRow("http links") << QStringLiteral("MimeType") << QStringLiteral("x-scheme-handler/http");
    QTest::newRow("https links") << QStringLiteral("MimeType") << QStringLiteral("x-scheme-handler/https");
}

void tst_Install::desktopEntryLists()
{
    QFETCH(QString, key);
    QFETCH(QString, item);
    // Splitting on ';' with empty parts skipped ignores the trailing separator; for example,
    // "Office;WebBrowser;" gives ["Office", "WebBrowser"].
    const QStringList items = desktopValue(key).split(u';', Qt::SkipEmptyParts);
    QVERIFY2(items.contains(item), qPrintable(key + u'=' + desktopValue(key)));
}

void tst_Install::desktopEntryPassesFilesAndLinks()
{
    // Everything after the program name must be exactly the single field code %U: "tarvelin %U"
    // passes, while "tarvelin %f" or a bare "tarvelin" fails.
    const QStringList command = desktopValue(QStringLiteral("Exec")).split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(command.mid(1), QStringList({QStringLiteral("%U")}));
}

void tst_Install::desktopEntryFindsIconAndProgram()
{
    // The Icon value is a bare name used as the PNG base name for every size in IconSizes.
    const QString icon = desktopValue(QStringLiteral("Icon"));
    QVERIFY(!icon.isEmpty());
    for (int size : IconSizes)
        QVERIFY(
            QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(icon))));

    // The menu starts the program by name from the installed bin folder.
    for (const QString &key : {QStringLiteral("Exec"), QStringLiteral("TryExec")}) {
        // The first word of Exec and of TryExec must be a name with no '/', and that name must be
        // an executable file in the prefix's bin folder.
        const QString program = desktopValue(key).section(u' ', 0, 0);
        QVERIFY2(!program.isEmpty() && !program.contains(u'/'), qPrintable(key));
        QVERIFY2(QFileInfo(installed(QStringLiteral("bin/") + program)).isExecutable(), qPrintable(program));
    }
}

void tst_Install::metainfoValidatesWithDesktopEntry()
{
    const QString appstream = tool(QStringLiteral("appstreamcli"));
    QVERIFY(!appstream.isEmpty());
    // validate-tree also checks that the metainfo's launchable desktop entry is installed.
    const auto [code, output] = run(appstream, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                                QStringLiteral("--strict"), m_prefix.path()});
    // Validation runs offline (--no-net), in strict mode and over the whole prefix rather than the
    // metainfo file alone; only exit code 0 passes.
    QVERIFY2(code == 0, qPrintable(output));
}

void tst_Install::metainfoReleaseIsProgramVersion()
{
    QFile file(installed(QStringLiteral("share/metainfo/org.tarvelin.Tarvelin.metainfo.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString newestRelease;
    // The walk descends only into component and releases, skips every other element whole, and
    // stops at the first release element, whose version attribute it takes. With no release
    // element the string stays empty and the comparison below fails.
    while (newestRelease.isEmpty() && xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("release"))
            newestRelease = xml.attributes().value(QLatin1String("version")).toString();
        else if (xml.name() != QLatin1String("component") && xml.name() != QLatin1String("releases"))
            xml.skipCurrentElement();
    }
    // The expected text is MAJOR.MINOR.PATCH from the build's version macros; for example, 1, 4
    // and 0 give "1.4.0".
    QCOMPARE(
        newestRelease,
        QStringLiteral("%1.%2.%3").arg(TARVELIN_VERSION_MAJOR).arg(TARVELIN_VERSION_MINOR).arg(TARVELIN_VERSION_PATCH));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
