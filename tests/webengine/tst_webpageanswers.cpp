#include "webengine/WebPageAnswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_WebPageAnswers : public QObject
{
    Q_OBJECT

private slots:
    void siteNames_data();
    void siteNames();
    void safeFileNames_data();
    void safeFileNames();
    void partialFileLiesHiddenBesideTheTarget();
    void featuresAskedAbout_data();
    void featuresAskedAbout();
    void promptsNameSiteAndRealm();
    void certificatePageEscapesWhatItQuotes();
    void downloadProgress_data();
    void downloadProgress();
    void downloadFolder_data();
    void downloadFolder();
};

void tst_WebPageAnswers::siteNames_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("site");

    QTest::newRow("path and query dropped")
        << QUrl(QStringLiteral("https://example.com/a/b?c=d#e")) << "https://example.com";
    QTest::newRow("port kept") << QUrl(QStringLiteral("http://127.0.0.1:8080/x")) << "http://127.0.0.1:8080";
    QTest::newRow("user info dropped") << QUrl(QStringLiteral("http://ana:secreto@example.com/"))
                                       << "http://example.com";
}

void tst_WebPageAnswers::siteNames()
{
    QFETCH(QUrl, url);
    QFETCH(QString, site);
    QCOMPARE(WebPageAnswers::siteName(url), site);
}

void tst_WebPageAnswers::safeFileNames_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "informe.pdf"
                           << "informe.pdf";
    QTest::newRow("folders") << "../../etc/passwd"
                             << "passwd";
    QTest::newRow("windows folders") << "C:\\temp\\datos.csv"
                                     << "datos.csv";
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    QTest::newRow("only dots") << ".."
                               << "descarga";
    QTest::newRow("empty") << ""
                           << "descarga";
    QTest::newRow("spaces around") << "  nota final.txt "
                                   << "nota final.txt";
    QTest::newRow("line break inside") << "informe\nfinal.pdf"
                                       << "informefinal.pdf";
    QTest::newRow("carriage return and tab") << "a\r\tb.txt"
                                             << "ab.txt";
    QTest::newRow("NUL and DEL") << QString::fromUtf8("a\0b\x7f.txt", 8) << "ab.txt";
    QTest::newRow("C1 control") << QString::fromUtf8("a\u0085b.txt") << "ab.txt";
    QTest::newRow("right-to-left override") << QString::fromUtf8("factura\u202Etxt.exe") << "facturatxt.exe";
    QTest::newRow("embeddings, isolates and marks")
        << QString::fromUtf8("\u202Ana\u202Cme\u2067x\u2069\u200E\u200F\u061C.pdf") << "namex.pdf";
    QTest::newRow("joiner of an emoji stays")
        << QString::fromUtf8("\U0001F469\u200D\U0001F4BB.png") << QString::fromUtf8("\U0001F469\u200D\U0001F4BB.png");
    QTest::newRow("only controls") << "\n\r\t"
                                   << "descarga";
    QTest::newRow("control before a dot") << "\n.bashrc"
                                          << "bashrc";
    QTest::newRow("long name keeps its extension") << QString(300, u'a') + ".pdf" << QString(251, u'a') + ".pdf";
    QTest::newRow("long name without extension") << QString(300, u'a') << QString(255, u'a');
    QTest::newRow("long ending is cut as well") << "a." + QString(300, u'b') << "a." + QString(253, u'b');
    QTest::newRow("long name of two-byte letters") << QString(200, u'ñ') + ".txt" << QString(125, u'ñ') + ".txt";
    QTest::newRow("long name of emoji, none split") << QString::fromUtf8("\U0001F600").repeated(100) + ".png"
                                                    << QString::fromUtf8("\U0001F600").repeated(62) + ".png";
}

void tst_WebPageAnswers::safeFileNames()
{
    QFETCH(QString, suggested);
    QFETCH(QString, name);
    QCOMPARE(WebPageAnswers::safeFileName(suggested), name);
}

void tst_WebPageAnswers::partialFileLiesHiddenBesideTheTarget()
{
    const QString target = QStringLiteral("/tmp/descargas/informe.pdf");
    const QString first = WebPageAnswers::partialPath(target);
    const QString second = WebPageAnswers::partialPath(target);
    QCOMPARE(QFileInfo(first).absolutePath(), QStringLiteral("/tmp/descargas"));
    QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral(".informe.pdf")));
    QVERIFY(first != target);
    QVERIFY(first != second);

    // The partial name of the longest allowed name still fits the system.
    const QString longest = WebPageAnswers::safeFileName(QString(300, u'\u00f1') + QStringLiteral(".pdf"));
    const QString partial = QFileInfo(WebPageAnswers::partialPath(QStringLiteral("/tmp/") + longest)).fileName();
    QVERIFY2(QFile::encodeName(partial).size() <= 255, qPrintable(partial));
    QVERIFY(partial.startsWith(u'.' + longest.left(100)));
}

void tst_WebPageAnswers::featuresAskedAbout_data()
{
    QTest::addColumn<QWebEnginePage::Feature>("feature");
    QTest::addColumn<QString>("description");

    QTest::newRow("notifications") << QWebEnginePage::Notifications << "mostrar notificaciones";
    QTest::newRow("location") << QWebEnginePage::Geolocation << "conocer su ubicación";
    QTest::newRow("microphone") << QWebEnginePage::MediaAudioCapture << "usar el micrófono";
    QTest::newRow("camera") << QWebEnginePage::MediaVideoCapture << "usar la cámara";
    QTest::newRow("camera and microphone") << QWebEnginePage::MediaAudioVideoCapture << "usar la cámara y el micrófono";
    QTest::newRow("screen") << QWebEnginePage::DesktopVideoCapture << "ver su pantalla";
    QTest::newRow("screen and sound") << QWebEnginePage::DesktopAudioVideoCapture << "ver su pantalla y oír su sonido";
    QTest::newRow("mouse lock, never granted") << QWebEnginePage::MouseLock << "";
}

void tst_WebPageAnswers::featuresAskedAbout()
{
    QFETCH(QWebEnginePage::Feature, feature);
    QFETCH(QString, description);
    QCOMPARE(WebPageAnswers::featureDescription(feature), description);
    if (!description.isEmpty()) {
        const QString question =
            WebPageAnswers::permissionQuestion(QUrl(QStringLiteral("https://a.example/p")), feature);
        QVERIFY(question.contains(u"https://a.example"));
        QVERIFY(question.contains(description));
    }
}

void tst_WebPageAnswers::promptsNameSiteAndRealm()
{
    const QString site =
        WebPageAnswers::loginPrompt(QUrl(QStringLiteral("http://127.0.0.1:81/privada")), QStringLiteral("Zona"));
    QVERIFY(site.contains(u"http://127.0.0.1:81"));
    QVERIFY(site.contains(u"Zona"));
    QVERIFY(!site.contains(u"privada"));
    const QString proxy = WebPageAnswers::proxyLoginPrompt(QStringLiteral("proxy.example"), QStringLiteral("Oficina"));
    QVERIFY(proxy.contains(u"proxy.example"));
    QVERIFY(proxy.contains(u"Oficina"));
}

void tst_WebPageAnswers::certificatePageEscapesWhatItQuotes()
{
    const QString page = WebPageAnswers::certificateErrorPage(QUrl(QStringLiteral("https://127.0.0.1:4443/x")),
                                                              QStringLiteral("<script>alert(1)</script> & más"));
    QVERIFY(page.contains(u"https://127.0.0.1:4443"));
    QVERIFY(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; más"));
    QVERIFY(!page.contains(u"<script>"));
    QVERIFY(page.contains(u"<title>Error de certificado"));
}

void tst_WebPageAnswers::downloadProgress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");

    QTest::newRow("half") << qint64(500) << qint64(1000) << "Descargando a.zip (50 %)";
    QTest::newRow("done") << qint64(1000) << qint64(1000) << "Descargando a.zip (100 %)";
    QTest::newRow("size unknown") << qint64(4096) << qint64(-1) << "Descargando a.zip (4 KB)";
    QTest::newRow("large file") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024
                                << "Descargando a.zip (75 %)";
}

void tst_WebPageAnswers::downloadProgress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(WebPageAnswers::downloadProgressText(QStringLiteral("a.zip"), received, total), text);
}

void tst_WebPageAnswers::downloadFolder_data()
{
    // Folders made in a fresh home; "cwd:" folders in the working folder.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("desktopSetting");
    QTest::addColumn<QString>("expected");
    QTest::newRow("variable names a folder")
        << QStringList{"bajadas", "Descargas"} << "HOME/bajadas" << QString() << "HOME/bajadas";
    QTest::newRow("variable names no folder")
        << QStringList{"Descargas"} << "HOME/no existe" << QString() << "HOME/Descargas";
    QTest::newRow("relative variable") << QStringList{"cwd:bajadas"} << "bajadas" << QString() << "HOME";
    QTest::newRow("desktop's own folder")
        << QStringList{"Mis descargas", "Descargas"} << QString() << "HOME/Mis descargas"
        << "HOME/Mis descargas";
    QTest::newRow("Spanish folder first")
        << QStringList{"Descargas", "Downloads"} << QString() << QString() << "HOME/Descargas";
    QTest::newRow("English folder") << QStringList{"Downloads"} << QString() << QString() << "HOME/Downloads";
    QTest::newRow("none: home, not the working folder")
        << QStringList{"cwd:Descargas", "cwd:Downloads"} << QString() << QString() << "HOME";
}

void tst_WebPageAnswers::downloadFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, environment);
    QFETCH(QString, desktopSetting);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QTemporaryDir config;
    QTemporaryDir working;
    for (const QString &folder : folders) {
        if (folder.startsWith(QLatin1String("cwd:")))
            QVERIFY(QDir(working.path()).mkdir(folder.mid(4)));
        else
            QVERIFY(QDir(home.path()).mkdir(folder));
    }
    const auto inHome = [&home](QString text) { return text.replace(QLatin1String("HOME"), home.path()); };
    if (!desktopSetting.isEmpty()) {
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(inHome(desktopSetting)) + "\"\n");
    }
    const QList<QByteArray> names{"HOME", "XDG_CONFIG_HOME", "XDG_DOWNLOAD_DIR"};
    QList<QByteArray> previous;
    for (const QByteArray &name : names)
        previous.append(qgetenv(name.constData()));
    const QString previousFolder = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("XDG_DOWNLOAD_DIR", QFile::encodeName(inHome(environment)));
    QDir::setCurrent(working.path());

    const QString folder = WebPageAnswers::downloadFolder();

    QDir::setCurrent(previousFolder);
    for (qsizetype i = 0; i < names.size(); ++i)
        qputenv(names.at(i).constData(), previous.at(i));
    QCOMPARE(folder, inHome(expected));
}

QTEST_MAIN(tst_WebPageAnswers)
#include "tst_webpageanswers.moc"
