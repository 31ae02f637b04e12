#include "webengine/WebPageAnswers.h"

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
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("configured folder") << true;
    QTest::newRow("configured folder missing") << false;
}

void tst_WebPageAnswers::downloadFolder()
{
    QFETCH(bool, folderExists);
    QTemporaryDir dir;
    const QString configured = folderExists ? dir.path() : dir.filePath(QStringLiteral("no existe"));
    const QByteArray previous = qgetenv("XDG_DOWNLOAD_DIR");
    qputenv("XDG_DOWNLOAD_DIR", QFile::encodeName(configured));
    const QString folder = WebPageAnswers::downloadFolder();
    qputenv("XDG_DOWNLOAD_DIR", previous);
    QCOMPARE(folder, folderExists ? configured : QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QTEST_MAIN(tst_WebPageAnswers)
#include "tst_webpageanswers.moc"
