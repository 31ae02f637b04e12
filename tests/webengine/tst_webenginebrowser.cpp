#include "platform/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "webengine/WebEngineBrowser.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using TestSupport::LocalHttpServer;

class tst_WebEngineBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addressesBecomeUrls_data();
    void addressesBecomeUrls();
    void pageWithFramesReportsEachFrame();
    void answersAboutTheDocument_data();
    void answersAboutTheDocument();
    void historyMovesAndFailsAtItsEnds();
    void homeAndSearchPages_data();
    void homeAndSearchPages();
    void busyUntilStopped();
    void busyFromTheRequestUntilLoaded_data();
    void busyFromTheRequestUntilLoaded();
    void pageFromServerHasTitleAndAddress();

private:
    QString writePage(const QString &name, const QByteArray &html);
    bool load(const QString &address);

    QTemporaryDir m_pages;
    LocalHttpServer m_server;
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    std::unique_ptr<WebEngineBrowser> m_browser;
};

QString tst_WebEngineBrowser::writePage(const QString &name, const QByteArray &html)
{
    QFile file(m_pages.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(html);
    return file.fileName();
}

bool tst_WebEngineBrowser::load(const QString &address)
{
    QSignalSpy finished(m_browser->view(), &QWebEngineView::loadFinished);
    m_browser->navigate(address);
    return finished.wait(20000);
}

void tst_WebEngineBrowser::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.addPage(QStringLiteral("/titled"), "<html><head><title>Servida</title></head><body>x</body></html>");
    m_server.addSilentPath(QStringLiteral("/silent"));

    writePage(QStringLiteral("one.html"),
              "<html><head><title>Uno</title></head><body><p id=\"a\">Primera</p>"
              "<a href=\"two.html\">dos</a> <a href=\"https://example.invalid/x?q=1\">fuera</a>"
              "<a name=\"anchor\">no link</a><map><area href=\"three.html\"></map></body></html>");
    writePage(QStringLiteral("two.html"), "<html><head><title>Dos</title></head><body>Segunda</body></html>");
    writePage(QStringLiteral("three.html"), "<html><head><title>Tres</title></head><body></body></html>");
    writePage(QStringLiteral("frames.html"),
              "<html><head><title>Marcos</title></head><body>"
              "<iframe src=\"two.html\"></iframe><iframe src=\"nested.html\"></iframe></body></html>");
    writePage(QStringLiteral("nested.html"),
              "<html><head><title>Anidado</title></head><body><iframe src=\"three.html\"></iframe></body></html>");
    writePage(QStringLiteral("nolinks.html"), "<html><head><title>Sin</title></head><body>texto</body></html>");
}

void tst_WebEngineBrowser::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_browser = std::make_unique<WebEngineBrowser>();
    m_browser->resize(640, 480);
    m_browser->show();
}

void tst_WebEngineBrowser::cleanup()
{
    m_browser.reset();
    m_config.reset();
}

void tst_WebEngineBrowser::addressesBecomeUrls_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("host only") << "example.com" << QUrl(QStringLiteral("http://example.com"));
    QTest::newRow("full address") << "https://example.com/a?b=c" << QUrl(QStringLiteral("https://example.com/a?b=c"));
    QTest::newRow("local path") << "/tmp/page one.html" << QUrl::fromLocalFile(QStringLiteral("/tmp/page one.html"));
    QTest::newRow("resource") << "qrc:/browser/start.html" << QUrl(QStringLiteral("qrc:/browser/start.html"));
}

void tst_WebEngineBrowser::addressesBecomeUrls()
{
    QFETCH(QString, address);
    QFETCH(QUrl, url);
    QCOMPARE(WebEngineBrowser::urlFromAddress(address), url);
}

void tst_WebEngineBrowser::pageWithFramesReportsEachFrame()
{
    QSignalSpy navigated(m_browser.get(), &WebBrowserControl::navigateComplete2);
    QSignalSpy downloaded(m_browser.get(), &WebBrowserControl::downloadComplete);
    QVERIFY(load(m_pages.filePath(QStringLiteral("frames.html"))));
    // The page, then its two frames and the frame inside the second one.
    QTRY_COMPARE(navigated.count(), 4);
    const QUrl pages = QUrl::fromLocalFile(m_pages.path() + u'/');
    QCOMPARE(navigated.at(0).at(0).toString(), pages.resolved(QUrl(QStringLiteral("frames.html"))).toString());
    QCOMPARE(navigated.at(1).at(0).toString(), pages.resolved(QUrl(QStringLiteral("two.html"))).toString());
    QCOMPARE(navigated.at(2).at(0).toString(), pages.resolved(QUrl(QStringLiteral("nested.html"))).toString());
    QCOMPARE(navigated.at(3).at(0).toString(), pages.resolved(QUrl(QStringLiteral("three.html"))).toString());
    QCOMPARE(downloaded.count(), 1);
    QCOMPARE(m_browser->locationName(), QStringLiteral("Marcos"));
    QVERIFY(!m_browser->busy());
}

void tst_WebEngineBrowser::answersAboutTheDocument_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("links");

    const QString base = QUrl::fromLocalFile(m_pages.path() + u'/').toString();
    QTest::newRow("links and areas")
        << "one.html"
        << QStringLiteral("<p id=\"a\">Primera</p><a href=\"two.html\">dos</a> "
                          "<a href=\"https://example.invalid/x?q=1\">fuera</a><a name=\"anchor\">no link</a>"
                          "<map><area href=\"three.html\"></map>")
        << QStringList{base + QStringLiteral("two.html"), QStringLiteral("https://example.invalid/x?q=1"),
                       base + QStringLiteral("three.html")};
    QTest::newRow("no links") << "nolinks.html" << QStringLiteral("texto") << QStringList();
}

void tst_WebEngineBrowser::answersAboutTheDocument()
{
    QFETCH(QString, page);
    QFETCH(QString, body);
    QFETCH(QStringList, links);

    QVERIFY(load(m_pages.filePath(page)));
    QCOMPARE(m_browser->bodyInnerHtml(), body);
    QCOMPARE(m_browser->links(), links);
}

void tst_WebEngineBrowser::historyMovesAndFailsAtItsEnds()
{
    QVERIFY(!m_browser->goBack());
    QVERIFY(!m_browser->goForward());
    QVERIFY(load(m_pages.filePath(QStringLiteral("one.html"))));
    QVERIFY(!m_browser->goBack());
    QVERIFY(load(m_pages.filePath(QStringLiteral("two.html"))));
    QVERIFY(!m_browser->goForward());

    QSignalSpy finished(m_browser->view(), &QWebEngineView::loadFinished);
    QVERIFY(m_browser->goBack());
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_browser->locationName(), QStringLiteral("Uno"));
    QVERIFY(!m_browser->goBack());
    QVERIFY(m_browser->goForward());
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_browser->locationName(), QStringLiteral("Dos"));
}

void tst_WebEngineBrowser::homeAndSearchPages_data()
{
    QTest::addColumn<QString>("homeSetting");
    QTest::addColumn<QString>("searchSetting");
    QTest::addColumn<QString>("homeTitle");
    QTest::addColumn<QString>("searchTitle");

    QTest::newRow("shipped pages") << QString() << QString() << QStringLiteral("Página de inicio")
                                   << QStringLiteral("Buscar en la Web");
    QTest::newRow("pages from the settings")
        << m_pages.filePath(QStringLiteral("two.html")) << m_pages.filePath(QStringLiteral("three.html"))
        << QStringLiteral("Dos") << QStringLiteral("Tres");
}

void tst_WebEngineBrowser::homeAndSearchPages()
{
    QFETCH(QString, homeSetting);
    QFETCH(QString, searchSetting);
    QFETCH(QString, homeTitle);
    QFETCH(QString, searchTitle);

    const QString application = QLatin1String(WebEngineBrowser::SettingsApplication);
    const QString section = QLatin1String(WebEngineBrowser::SettingsSection);
    if (!homeSetting.isEmpty()) {
        QVERIFY(SettingsStore::save(application, section, QLatin1String(WebEngineBrowser::HomePageKey), homeSetting));
        QVERIFY(
            SettingsStore::save(application, section, QLatin1String(WebEngineBrowser::SearchPageKey), searchSetting));
    }

    QSignalSpy finished(m_browser->view(), &QWebEngineView::loadFinished);
    m_browser->goHome();
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.last().at(0).toBool());
    QCOMPARE(m_browser->locationName(), homeTitle);
    m_browser->goSearch();
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_browser->locationName(), searchTitle);
}

void tst_WebEngineBrowser::busyUntilStopped()
{
    QVERIFY(!m_browser->busy());
    QSignalSpy asked(&m_server, &LocalHttpServer::requestReceived);
    QSignalSpy downloaded(m_browser.get(), &WebBrowserControl::downloadComplete);
    m_browser->navigate(m_server.url(QStringLiteral("/silent")).toString());
    QVERIFY(m_browser->busy());
    QVERIFY(asked.wait(20000));
    QVERIFY(m_browser->busy());
    m_browser->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->busy(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, 20000);
}

void tst_WebEngineBrowser::busyFromTheRequestUntilLoaded_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("navigate") << "navigate";
    QTest::newRow("home") << "home";
    QTest::newRow("search") << "search";
    QTest::newRow("refresh") << "refresh";
}

void tst_WebEngineBrowser::busyFromTheRequestUntilLoaded()
{
    QFETCH(QString, request);
    QVERIFY(load(m_server.url(QStringLiteral("/titled")).toString()));
    QVERIFY(!m_browser->busy());
    QSignalSpy downloaded(m_browser.get(), &WebBrowserControl::downloadComplete);
    if (request == QLatin1String("navigate"))
        m_browser->navigate(m_pages.filePath(QStringLiteral("frames.html")));
    else if (request == QLatin1String("home"))
        m_browser->goHome();
    else if (request == QLatin1String("search"))
        m_browser->goSearch();
    else
        m_browser->refresh();
    // A caption timer ticking before the engine has started the load must
    // already see the browser busy.
    QVERIFY(m_browser->busy());
    QVERIFY(downloaded.wait(20000));
    QVERIFY(!m_browser->busy());
}

void tst_WebEngineBrowser::pageFromServerHasTitleAndAddress()
{
    const QString address = m_server.url(QStringLiteral("/titled")).toString();
    QVERIFY(load(address));
    QCOMPARE(m_browser->locationName(), QStringLiteral("Servida"));
    QCOMPARE(m_browser->locationUrl(), address);
    QCOMPARE(m_browser->view()->url().toString(), address);
}

QTEST_MAIN(tst_WebEngineBrowser)
#include "tst_webenginebrowser.moc"
