// What each file or link named from outside opens, decided without widgets.
#include "app/StartupArguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using Kind = StartupArgument::Kind;

// Lets the enum serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(StartupArgument::Kind)

class tst_StartupArguments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void classify_data();
    void classify();
    void classifyList();
    void absolute_data();
    void absolute();

private:
    QString at(const QString &name) const { return m_dir.filePath(name); }
    // The file URL of a name in the temporary folder, as a string like the ones a desktop passes
    // in.
    QString fileUrl(const QString &name) const { return QUrl::fromLocalFile(at(name)).toString(); }

    QTemporaryDir m_dir;
};

void tst_StartupArguments::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Names with spaces, non-ASCII letters and capital suffixes, so classification is checked on
    // names as users write them.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Fotos de verano")));
    for (const char *name : {"carta.rtf", "notas.txt", "sin extensión", "página.html", "INDEX.HTM", "libro.xhtml"}) {
        QFile file(at(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // A named pipe exists but is neither a folder nor a regular file, and the table expects it to
    // be classified as Missing.
    QCOMPARE(::mkfifo(QFile::encodeName(at(QStringLiteral("tubería"))).constData(), 0600), 0);
}

void tst_StartupArguments::classify_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("target");

    // Web addresses pass through as given, except that the scheme comes back in lower case.
    QTest::newRow("web address") << "http://example.org/a?b=c" << Kind::Browser << "http://example.org/a?b=c";
    QTest::newRow("secure address, scheme in capitals")
        << "HTTPS://example.org/" << Kind::Browser << "https://example.org/";
    // Local pages, found by suffix in any case, go to the browser as file URLs, and a file URL
    // keeps its anchor.
    QTest::newRow("relative page") << "página.html" << Kind::Browser << fileUrl("página.html");
    QTest::newRow("page with capital suffix") << at("INDEX.HTM") << Kind::Browser << fileUrl("INDEX.HTM");
    QTest::newRow("xhtml page") << "libro.xhtml" << Kind::Browser << fileUrl("libro.xhtml");
    QTest::newRow("page as file url keeps its anchor")
        << fileUrl("página.html") + "#arriba" << Kind::Browser << fileUrl("página.html") + "#arriba";
    QTest::newRow("relative folder") << "Fotos de verano" << Kind::Folder << at("Fotos de verano");
    // Dots, a parent step and a trailing slash are cleaned away, so the target is the plain folder
    // path.
    QTest::newRow("folder with dots and slash")
        << "./Fotos de verano/../Fotos de verano/" << Kind::Folder << at("Fotos de verano");
    QTest::newRow("folder as file url") << fileUrl("Fotos de verano") << Kind::Folder << at("Fotos de verano");
    QTest::newRow("rich text") << "carta.rtf" << Kind::Document << at("carta.rtf");
    QTest::newRow("plain text, absolute") << at("notas.txt") << Kind::Document << at("notas.txt");
    QTest::newRow("no suffix") << "sin extensión" << Kind::Document << at("sin extensión");
    QTest::newRow("text as file url") << fileUrl("notas.txt") << Kind::Document << at("notas.txt");
    // A missing document is still classed as a Document and left for loading to report, while a
    // missing page or folder is Missing.
    QTest::newRow("missing document, reported by loading") << "falta.rtf" << Kind::Document << at("falta.rtf");
    QTest::newRow("missing page") << "falta.html" << Kind::Missing << at("falta.html");
    QTest::newRow("missing folder") << "falta/" << Kind::Missing << at("falta");
    QTest::newRow("pipe") << "tubería" << Kind::Missing << at("tubería");
    // Schemes other than http and https, such as these, are treated as file names under the
    // folder.
    QTest::newRow("script address is a file name")
        << "javascript:alert(1)" << Kind::Document << at("javascript:alert(1)");
    // Cleaning the path collapses the double slash, which gives ftp:/example.org/x under the
    // folder.
    QTest::newRow("other scheme is a file name") << "ftp://example.org/x" << Kind::Document << at("ftp:/example.org/x");
}

void tst_StartupArguments::classify()
{
    QFETCH(QString, argument);
    QFETCH(Kind, kind);
    QFETCH(QString, target);

    // The folder is what relative names are resolved against.
    const StartupArgument result = StartupArguments::classify(argument, m_dir.path());
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.target, target);
}

void tst_StartupArguments::classifyList()
{
    // The empty argument is dropped, so three arguments give two results, in their given order.
    const QList<StartupArgument> result = StartupArguments::classify(
        {QStringLiteral("carta.rtf"), QString(), QStringLiteral("Fotos de verano")}, m_dir.path());
    const QList<StartupArgument> expected = {{Kind::Document, at(QStringLiteral("carta.rtf"))},
                                             {Kind::Folder, at(QStringLiteral("Fotos de verano"))}};
    QCOMPARE(result, expected);
}

void tst_StartupArguments::absolute_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative file") << "carta.rtf"
                                   << "/home/ana/docs/carta.rtf";
    QTest::newRow("parent folder") << "../fotos"
                                   << "/home/ana/fotos";
    QTest::newRow("absolute path") << "/tmp/x.txt"
                                   << "/tmp/x.txt";
    // Web addresses come back as given, spaces included.
    QTest::newRow("web address") << "https://example.org/a b"
                                 << "https://example.org/a b";
    QTest::newRow("absolute file url") << "file:///tmp/p.html#arriba"
                                       << "file:///tmp/p.html#arriba";
    // A file URL with no slashes is resolved against the base and returned as a plain path, while
    // an absolute file URL keeps its form and its anchor.
    QTest::newRow("relative file url") << "file:p.html"
                                       << "/home/ana/docs/p.html";
}

void tst_StartupArguments::absolute()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(StartupArguments::absolute(argument, QStringLiteral("/home/ana/docs")), expected);
}

QTEST_GUILESS_MAIN(tst_StartupArguments)
#include "tst_startuparguments.moc"
