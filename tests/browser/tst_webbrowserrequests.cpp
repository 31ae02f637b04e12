/*
 * Exercises the web browser child window of the main MDI window against a local HTTP server whose
 * pages, one never-answering path and one large download are registered once in initTestCase. Each
 * test opens a browser through the Extra menu action and openBrowserAt, then drives it with real
 * key and mouse events sent to the page's input widget. It checks the results through the window
 * list, the status bar panel, the address box and the server's per-path request counts. cleanup
 * closes every subwindow and waits until none is left, so each test starts with no browser open
 * and can count browsers().
 */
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
#include <QLabel>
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
    void statusBarShowsLinkAndLoading();
    void browserKeys_data();
    void browserKeys();
    void downloadShowsInCaptionAndStopCancelsIt();

private:
    frmWebBrowser *openBrowserAt(const QUrl &url);
    QList<frmWebBrowser *> browsers() const;
    QWidget *pageForInput(frmWebBrowser *browser) const;
    QString statusPanel() const;

    // Serves the test pages and counts requests per path, which tests compare before and after an
    // action to prove exactly one fetch or none.
    LocalHttpServer m_server;
    // Receives downloads through XDG_DOWNLOAD_DIR; it must stay empty after a cancelled download.
    QTemporaryDir m_downloads;
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    frmMain *m_main = nullptr;
};

// Registers every page before the main window exists. It sets the download directory and the
// config home first so that frmMain, created afterwards, starts with them in place.
void tst_WebBrowserRequests::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.addPage(QStringLiteral("/link"), NewWindowPages::Link);
    m_server.addPage(QStringLiteral("/script"), NewWindowPages::Script);
    m_server.addPage(QStringLiteral("/target"), "<html><head><title>Destino</title></head><body>d</body></html>");
    m_server.addPage(QStringLiteral("/cover"), NewWindowPages::CoveringLink);
    m_server.addSilentPath(QStringLiteral("/silent"));
    // A 4000000-byte body keeps the download running long enough to observe its caption and timer
    // ticks before Stop is pressed.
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
    // The main window is destroyed before the scoped config home is released, so the window is
    // never left running without its config home.
    delete m_main;
    m_config.reset();
}

// Closing is asynchronous, so the wait ensures the next test's browsers() count starts from zero
// rather than seeing windows still closing.
void tst_WebBrowserRequests::cleanup()
{
    m_main->mdiArea()->closeAllSubWindows();
    QVERIFY(waitUntil([&] { return m_main->mdiArea()->subWindowList().isEmpty(); }));
}

QList<frmWebBrowser *> tst_WebBrowserRequests::browsers() const
{
    QList<frmWebBrowser *> found;
    // Keeps only subwindows whose widget is a frmWebBrowser, skipping any other MDI children.
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        if (auto *browser = qobject_cast<frmWebBrowser *>(sub->widget()))
            found.append(browser);
    }
    return found;
}

// Returns nullptr on any failed step or timeout so callers can QVERIFY the result. It waits for
// the freshly opened browser to go idle before typing the URL, then waits until the location
// matches and loading has finished.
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

QWidget *tst_WebBrowserRequests::pageForInput(frmWebBrowser *browser) const
{
    auto *view = browser->findChild<QWebEngineView *>();
    // Input goes to the view's focus proxy when it has one, because that widget, not the view,
    // receives the page's key and mouse events.
    return TestSupport::focusForTyping(view->focusProxy() ? view->focusProxy() : view);
}

QString tst_WebBrowserRequests::statusPanel() const
{
    // Reads the status bar label found by the object name "sbStatusBar.Panels(1)"; tests compare
    // its text against "Status", a hovered URL or the loading text.
    return m_main->findChild<QLabel *>(QStringLiteral("sbStatusBar.Panels(1)"))->text();
}

void tst_WebBrowserRequests::pageOpensOneNewBrowserWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<QPoint>("restoredAt");
    QTest::newRow("link with a target") << "/link" << QSize(1280, 800) << QPoint(204, 242);
    QTest::newRow("window.open on a key press") << "/script" << QSize(1280, 800) << QPoint(204, 242);
    // The design place reaches past the right and bottom edges of a small main window.
    QTest::newRow("link with a target, small main window") << "/link" << QSize(900, 560) << QPoint();
}

void tst_WebBrowserRequests::pageOpensOneNewBrowserWindow()
{
    QFETCH(QString, page);
    QFETCH(QSize, mainSize);
    QFETCH(QPoint, restoredAt);
    m_main->resize(mainSize);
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
    // Takes whichever of the two browsers is not the original, since window list order is not
    // assumed.
    frmWebBrowser *opened = browsers().at(0) == browser ? browsers().at(1) : browsers().at(0);
    QVERIFY(waitUntil([&] { return opened->windowTitle() == QStringLiteral("Destino"); }));
    QCOMPARE(opened->ctlWebBrowser()->locationUrl(), m_server.url(QStringLiteral("/target")).toString());
    QCOMPARE(opened->findChild<QComboBox *>(QStringLiteral("cboAddress"))->currentText(),
             m_server.url(QStringLiteral("/target")).toString());
    QCOMPARE(browsers().size(), 2);
    QCOMPARE(m_server.requestCount(QStringLiteral("/target")) - targetRequests, 1);
    // The original window must stay on its own page; only the new window navigates.
    QCOMPARE(browser->ctlWebBrowser()->locationUrl(), m_server.url(page).toString());

    // It opens maximized; restored, it stands at its design place, wholly in the client area.
    auto *sub = qobject_cast<QMdiSubWindow *>(opened->parentWidget());
    QVERIFY(sub->isMaximized());
    sub->showNormal();
    // Both data sizes expect the same restored size. With the small main window only containment
    // in the viewport is checked, not the exact place.
    QCOMPARE(sub->size(), QSize(792, 421));
    if (!restoredAt.isNull())
        QCOMPARE(sub->pos(), restoredAt);
    const QRect area = m_main->mdiArea()->viewport()->rect();
    QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                            .arg(sub->x())
                                                            .arg(sub->y())
                                                            .arg(sub->width())
                                                            .arg(sub->height())
                                                            .arg(area.width())
                                                            .arg(area.height())));
}

void tst_WebBrowserRequests::statusBarShowsLinkAndLoading()
{
    frmWebBrowser *browser = openBrowserAt(m_server.url(QStringLiteral("/cover")));
    QVERIFY(browser);
    QCOMPARE(statusPanel(), QStringLiteral("Status"));
    QWidget *page = pageForInput(browser);
    QVERIFY(page);
    QVERIFY(waitUntil([&] { return browser->ctlWebBrowser()->locationName() == QLatin1String("Lista"); }));

    // The /cover page puts a link under the page's centre, so hovering there must show the link's
    // target URL in the status panel.
    QTest::mouseMove(page, QPoint(page->width() / 2, page->height() / 2));
    const QString target = m_server.url(QStringLiteral("/target")).toString();
    QVERIFY2(waitUntil([&] { return statusPanel() == target; }, 10000), qPrintable(statusPanel()));
    // Passing over the address box before returning to the page's corner makes the pointer leave
    // the page, so the hover text must clear back to "Status".
    QTest::mouseMove(browser->findChild<QComboBox *>(QStringLiteral("cboAddress")));
    QTest::mouseMove(page, QPoint(page->width() - 2, page->height() - 2));
    QVERIFY2(waitUntil([&] { return statusPanel() == QLatin1String("Status"); }, 10000), qPrintable(statusPanel()));

    QVERIFY(TestSupport::typeInto(browser->findChild<QComboBox *>(QStringLiteral("cboAddress")),
                                  m_server.url(QStringLiteral("/silent")).toString()));
    // The /silent path keeps the load running, so the loading text stays in the panel until Escape
    // stops it.
    QVERIFY2(waitUntil([&] { return statusPanel().startsWith(u"Cargando página... "); }), qPrintable(statusPanel()));
    // Escape stops the load.
    QTest::keyClick(pageForInput(browser), Qt::Key_Escape);
    QVERIFY2(waitUntil([&] { return statusPanel() == QLatin1String("Status"); }), qPrintable(statusPanel()));
    QVERIFY(!browser->ctlWebBrowser()->busy());
}

void tst_WebBrowserRequests::browserKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("wentBack");
    QTest::addColumn<QString>("reached");

    // The window has visited /target, /link and /cover, or has gone back to /target.
    QTest::newRow("F5 reloads") << int(Qt::Key_F5) << 0 << false << "/cover";
    QTest::newRow("Ctrl+R reloads") << int(Qt::Key_R) << int(Qt::ControlModifier) << false << "/cover";
    QTest::newRow("Alt+Left goes back") << int(Qt::Key_Left) << int(Qt::AltModifier) << false << "/link";
    QTest::newRow("Alt+Right goes forward") << int(Qt::Key_Right) << int(Qt::AltModifier) << true << "/link";
}

void tst_WebBrowserRequests::browserKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, wentBack);
    QFETCH(QString, reached);

    frmWebBrowser *browser = openBrowserAt(m_server.url(QStringLiteral("/target")));
    QVERIFY(browser);
    WebBrowserControl *control = browser->ctlWebBrowser();
    const auto isAt = [&](const QString &path) {
        return control->locationUrl() == m_server.url(path).toString() && !control->busy();
    };
    // Builds a three-entry history (/target, /link, /cover) by typing each address and waiting
    // until it has loaded.
    for (const QString &path : {QStringLiteral("/link"), QStringLiteral("/cover")}) {
        QVERIFY(TestSupport::typeInto(browser->findChild<QComboBox *>(QStringLiteral("cboAddress")),
                                      m_server.url(path).toString()));
        QVERIFY(waitUntil([&] { return isAt(path); }));
    }
    if (wentBack) {
        for (const QString &path : {QStringLiteral("/link"), QStringLiteral("/target")}) {
            QVERIFY(control->goBack());
            QVERIFY(waitUntil([&] { return isAt(path); }));
        }
    }
    // Request count before the key. Reloads must reach the server exactly once more, while back
    // and forward are judged only by the location they reach.
    const int asked = m_server.requestCount(reached);
    QWidget *page = pageForInput(browser);
    QVERIFY(page);
    QTest::keyClick(page, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(waitUntil([&] { return isAt(reached) && m_server.requestCount(reached) >= asked; }));
    if (reached == u"/cover")
        QVERIFY(waitUntil([&] { return m_server.requestCount(reached) == asked + 1; }));

    // While the page's source is shown the page's keys rest, as its buttons do.
    browser->findChild<QAction *>(QStringLiteral("tbrDisplayCurrHTMLDoc"))->trigger();
    // Count taken after the source view is shown; the same key sent to the source widget must
    // cause no further request and leave the location unchanged.
    const int requests = m_server.requestCount(reached);
    QWidget *source = TestSupport::focusForTyping(browser->findChild<QWidget *>(QStringLiteral("Text1")));
    QVERIFY(source);
    QTest::keyClick(source, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A fixed pause gives the key time to act if it were going to, because there is no event to
    // wait for when nothing should happen.
    QTest::qWait(500);
    QVERIFY(isAt(reached));
    QCOMPARE(m_server.requestCount(reached), requests);
}

void tst_WebBrowserRequests::downloadShowsInCaptionAndStopCancelsIt()
{
    frmWebBrowser *browser = openBrowserAt(m_server.url(QStringLiteral("/target")));
    QVERIFY(browser);
    // The file the save dialog is told to use; it must not exist after Stop cancels the download.
    const QString target = m_downloads.filePath(QStringLiteral("grande.bin"));
    // The save dialog runs inside the engine's signal: it is answered from the event loop.
    ModalScript script({chooseFile(target)});
    QVERIFY(TestSupport::typeInto(browser->findChild<QComboBox *>(QStringLiteral("cboAddress")),
                                  m_server.url(QStringLiteral("/grande")).toString()));

    QVERIFY(waitUntil([&] { return browser->windowTitle().startsWith(QStringLiteral("Descargando grande.bin")); }));
    auto *progress = browser->findChild<QProgressBar *>(QStringLiteral("tbrProgress"));
    // The download must have started reporting progress before its caption is checked against the
    // timer.
    QVERIFY(waitUntil([&] { return progress->value() == 5; }));
    // The caption timer must not put the page title back while the file comes in.
    auto *timer = browser->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer->isActive());
    // Two timer ticks during the download show that the caption survives more than one timeout,
    // not just the one in progress when it started.
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(waitUntil([&] { return ticks.count() >= 2; }));
    QVERIFY(browser->windowTitle().startsWith(QStringLiteral("Descargando grande.bin")));

    browser->findChild<QAction *>(QStringLiteral("tbrStop"))->trigger();
    // Stop must restore the page title and leave no file, hidden partial files included, in the
    // download directory.
    QVERIFY(waitUntil([&] {
        return browser->windowTitle() == QStringLiteral("Destino")
               && QDir(m_downloads.path()).entryList(QDir::Files | QDir::Hidden).isEmpty();
    }));
    QCOMPARE(progress->value(), 0);
    QVERIFY(!QFile::exists(target));
    // Exactly one modal, the save dialog, may appear during the whole download and cancel.
    QCOMPARE(script.titles, QStringList{"Guardar como..."});
}

QTEST_MAIN(tst_WebBrowserRequests)
#include "tst_webbrowserrequests.moc"
