#include "app/frmMain.h"
#include "browser/frmWebBrowser.h"
#include "platform/WebBrowserControl.h"
#include "support/EventWait.h"
#include "support/LocalHttpServer.h"
#include "support/ModalScript.h"
#include "support/NewWindowPages.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWebEngineView>

using TestSupport::LocalHttpServer;
namespace NewWindowPages = TestSupport::NewWindowPages;
using TestSupport::waitUntil;

// What a browser window does when its page asks for a new window or sends a file.
class tst_WebBrowserRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pageOpensOneNewBrowserWindow_data();
    void pageOpensOneNewBrowserWindow();
    void downloadShowsInCaptionAndStopCancelsIt();

private:
    frmWebBrowser *openBrowserAt(const QUrl &url);
    QList<frmWebBrowser *> browsers() const;

    LocalHttpServer m_server;
    QTemporaryDir m_downloads;
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    frmMain *m_main = nullptr;
};

void tst_WebBrowserRequests::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.addPage(QStringLiteral("/link"), NewWindowPages::Link);
    m_server.addPage(QStringLiteral("/script"), NewWindowPages::Script);
    m_server.addPage(QStringLiteral("/target"), "<html><head><title>Destino</title></head><body>d</body></html>");
    QByteArray large(4000000, 'x');
    m_server.addDownload(QStringLiteral("/grande"), large, QStringLiteral("grande.bin"), 200000);
    qputenv("XDG_DOWNLOAD_DIR", QFile::encodeName(m_downloads.path()));
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_main = new frmMain;
    m_main->resize(1024, 768);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_WebBrowserRequests::cleanupTestCase()
{
    delete m_main;
    m_config.reset();
}

void tst_WebBrowserRequests::cleanup()
{
    m_main->mdiArea()->closeAllSubWindows();
    QVERIFY(waitUntil([&] { return m_main->mdiArea()->subWindowList().isEmpty(); }));
}

QList<frmWebBrowser *> tst_WebBrowserRequests::browsers() const
{
    QList<frmWebBrowser *> found;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        if (auto *browser = qobject_cast<frmWebBrowser *>(sub->widget()))
            found.append(browser);
    }
    return found;
}

frmWebBrowser *tst_WebBrowserRequests::openBrowserAt(const QUrl &url)
{
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraWebBrowser"))->trigger();
    auto *browser = qobject_cast<frmWebBrowser *>(m_main->activeChild());
    if (!browser || !waitUntil([&] { return !browser->ctlWebBrowser()->busy(); }))
        return nullptr;
    if (!TestSupport::typeInto(browser->findChild<QComboBox *>(QStringLiteral("cboAddress")), url.toString()))
        return nullptr;
    if (!waitUntil([&] {
            return browser->ctlWebBrowser()->locationUrl() == url.toString() && !browser->ctlWebBrowser()->busy();
        }))
        return nullptr;
    return browser;
}

void tst_WebBrowserRequests::pageOpensOneNewBrowserWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("link with a target") << "/link";
    QTest::newRow("window.open on a key press") << "/script";
}

void tst_WebBrowserRequests::pageOpensOneNewBrowserWindow()
{
    QFETCH(QString, page);
    frmWebBrowser *browser = openBrowserAt(m_server.url(page));
    QVERIFY(browser);
    const int targetRequests = m_server.requestCount(QStringLiteral("/target"));

    auto *view = browser->findChild<QWebEngineView *>();
    QWidget *focused = TestSupport::focusForTyping(view->focusProxy() ? view->focusProxy() : view);
    QVERIFY(focused);
    // The page says when it has the keyboard.
    QVERIFY(waitUntil([&] { return browser->ctlWebBrowser()->locationName() == QLatin1String("Lista"); }));
    QTest::keyClick(focused, Qt::Key_Return);

    QVERIFY(waitUntil([&] { return browsers().size() == 2; }));
    frmWebBrowser *opened = browsers().at(0) == browser ? browsers().at(1) : browsers().at(0);
    QVERIFY(waitUntil([&] { return opened->windowTitle() == QStringLiteral("Destino"); }));
    QCOMPARE(opened->ctlWebBrowser()->locationUrl(), m_server.url(QStringLiteral("/target")).toString());
    QCOMPARE(opened->findChild<QComboBox *>(QStringLiteral("cboAddress"))->currentText(),
             m_server.url(QStringLiteral("/target")).toString());
    QCOMPARE(browsers().size(), 2);
    QCOMPARE(m_server.requestCount(QStringLiteral("/target")) - targetRequests, 1);
    QCOMPARE(browser->ctlWebBrowser()->locationUrl(), m_server.url(page).toString());
}

void tst_WebBrowserRequests::downloadShowsInCaptionAndStopCancelsIt()
{
    frmWebBrowser *browser = openBrowserAt(m_server.url(QStringLiteral("/target")));
    QVERIFY(browser);
    const QString target = m_downloads.filePath(QStringLiteral("grande.bin"));
    // The save dialog runs inside the engine's signal: it is answered from the event loop.
    ModalScript script({chooseFile(target)});
    QVERIFY(TestSupport::typeInto(browser->findChild<QComboBox *>(QStringLiteral("cboAddress")),
                                  m_server.url(QStringLiteral("/grande")).toString()));

    QVERIFY(waitUntil([&] { return browser->windowTitle().startsWith(QStringLiteral("Descargando grande.bin")); }));
    auto *progress = browser->findChild<QProgressBar *>(QStringLiteral("tbrProgress"));
    QVERIFY(waitUntil([&] { return progress->value() == 5; }));
    // The caption timer must not put the page title back while the file comes in.
    auto *timer = browser->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer->isActive());
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(waitUntil([&] { return ticks.count() >= 2; }));
    QVERIFY(browser->windowTitle().startsWith(QStringLiteral("Descargando grande.bin")));

    browser->findChild<QAction *>(QStringLiteral("tbrStop"))->trigger();
    QVERIFY(waitUntil([&] {
        return browser->windowTitle() == QStringLiteral("Destino")
               && QDir(m_downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty();
    }));
    QCOMPARE(progress->value(), 0);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(script.titles, QStringList{"Guardar como..."});
}

QTEST_MAIN(tst_WebBrowserRequests)
#include "tst_webbrowserrequests.moc"
