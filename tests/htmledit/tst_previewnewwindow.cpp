/*
 * Checks that following a link with a _blank target inside the preview browser opens exactly one
 * frmWebBrowser subwindow in the main window's MDI area, while the preview stays on its own page.
 * initTestCase starts a local HTTP server with a link page and a target page, creates a
 * ScopedConfigHome, then builds and shows frmMain. cleanupTestCase undoes this in reverse order.
 * The test loads the link page, waits until the page reports focus, presses Return on the focused
 * widget, then polls the subwindows for the new browser.
 */
#include "app/ChildWindowCommands.h"
#include "app/frmMain.h"
#include "browser/frmWebBrowser.h"
#include "htmledit/frmBrowser.h"
#include "platform/WebBrowserControl.h"
#include "support/EventWait.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QWebEngineView>

using TestSupport::LocalHttpServer;
using TestSupport::waitUntil;

// A page in the preview browser that asks for a new window gets a full
// browser window, as a page in the browser itself does.
class tst_PreviewNewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linkWithTargetOpensBrowserWindow();

private:
    // Must be listening before pages are added or URLs are taken from it.
    LocalHttpServer m_server;
    // Created before frmMain is constructed and released only after it is deleted.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    frmMain *m_main = nullptr;
};

void tst_PreviewNewWindow::initTestCase()
{
    QVERIFY(m_server.listen());
    // The title "Lista" says that the page has the keyboard and has shown a frame.
    m_server.addPage(QStringLiteral("/link"),
                     "<html><head><title>Enlace</title></head><body>"
                     "<a id=\"go\" href=\"/target\" target=\"_blank\">nueva</a><script>"
                     "document.getElementById('go').focus();"
                     "function ready() { requestAnimationFrame(function () { requestAnimationFrame("
                     "function () { document.title = 'Lista'; }); }); }"
                     "window.onfocus = ready; if (document.hasFocus()) ready();</script></body></html>");
    m_server.addPage(QStringLiteral("/target"), "<html><head><title>Destino</title></head><body>d</body></html>");
    // Made before frmMain exists, so the window is built while it is in place.
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_main = new frmMain;
    m_main->resize(1024, 768);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_PreviewNewWindow::cleanupTestCase()
{
    delete m_main;
    // Reset after the window is deleted, keeping the reverse of the setup order.
    m_config.reset();
}

void tst_PreviewNewWindow::linkWithTargetOpensBrowserWindow()
{
    frmBrowser *preview = m_main->childWindows()->showPreview();
    QVERIFY(preview);
    WebBrowserControl *page = preview->brwWebBrowser();
    const QString link = m_server.url(QStringLiteral("/link")).toString();
    page->navigate(link);
    // Loading is done only when the URL matches and the control is no longer busy.
    QVERIFY(waitUntil([&] { return page->locationUrl() == link && !page->busy(); }));

    auto *view = page->findChild<QWebEngineView *>();
    // Keys go to the view's focus proxy when it has one, otherwise to the view itself.
    QWidget *focused = TestSupport::focusForTyping(view->focusProxy() ? view->focusProxy() : view);
    QVERIFY(focused);
    // Return is pressed only after this, so the keystroke cannot reach the page before the link
    // holds focus.
    QVERIFY(waitUntil([&] { return page->locationName() == QLatin1String("Lista"); }));
    QTest::keyClick(focused, Qt::Key_Return);

    // Rescans the subwindows on each call, because the new browser appears some time after the key
    // press.
    const auto browsers = [this] {
        QList<frmWebBrowser *> found;
        for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
            if (auto *browser = qobject_cast<frmWebBrowser *>(sub->widget()))
                found.append(browser);
        }
        return found;
    };
    // The title comes from the target page, so this proves that page loaded in the new window.
    QVERIFY(waitUntil([&] { return browsers().size() == 1 && browsers().constFirst()->windowTitle() == u"Destino"; }));
    QCOMPARE(browsers().constFirst()->ctlWebBrowser()->locationUrl(),
             m_server.url(QStringLiteral("/target")).toString());
    // A single request shows the target was fetched only once, by the new window.
    QCOMPARE(m_server.requestCount(QStringLiteral("/target")), 1);
    QCOMPARE(page->locationUrl(), link);
}

QTEST_MAIN(tst_PreviewNewWindow)
#include "tst_previewnewwindow.moc"
