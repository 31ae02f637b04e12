#include "app/frmMain.h"
#include "browser/BackgroundColor.h"
#include "browser/RecentUrls.h"
#include "browser/frmWebBrowser.h"
#include "platform/AppPaths.h"
#include "platform/DefaultPrinter.h"
#include "platform/Units.h"
#include "support/EventWait.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "webengine/WebEngineBrowser.h"

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrinter>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

using TestSupport::LocalHttpServer;
using TestSupport::waitUntil;

namespace {

// Answers every message box that opens while it lives and keeps
// "title|text|icon" of each, in order.
class MessageRecorder : public QObject
{
public:
    MessageRecorder()
    {
        // The box runs its own event loop, so a timer, which keeps firing inside that loop, is
        // what gets to answer it.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // m_answered keeps the same box from being recorded twice while it closes after the
            // click.
            if (!box || box == m_answered)
                return;
            m_answered = box;
            // The icon is stored as its enum number, so 0 marks a box without an icon.
            seen.append(box->windowTitle() + u'|' + box->text() + u'|' + QString::number(box->icon()));
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(10);
    }

    QStringList seen;

private:
    QTimer m_poll;
    // QPointer turns null when the box is deleted, so a later box at the same address is not taken
    // for it.
    QPointer<QMessageBox> m_answered;
};

// Keeps the browser off the internet: requests that leave this machine are
// recorded and blocked.
class OfflineGuard : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if ((url.scheme() == u"http" || url.scheme() == u"https") && url.host() != u"127.0.0.1") {
            blocked.append(url);
            info.block(true);
        }
    }

    QList<QUrl> blocked;
};

// Runs the handler on every modal dialog of the given type that opens while it lives.
template<typename Dialog>
class DialogAnswer : public QObject
{
public:
    explicit DialogAnswer(std::function<void(Dialog *)> handler)
    {
        // The handler is captured by value, so it lives as long as the timer's connection does.
        connect(&m_poll, &QTimer::timeout, this, [this, handler] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // A dialog still open after its answer did not take it yet (a file
            // dialog on a busy machine may still be reading its folder): answer again.
            if (dialog != m_answered) {
                m_answered = dialog;
                // count goes up once per distinct dialog, not once per call of the handler, so a
                // test can check that a command opened exactly one dialog.
                ++count;
            }
            handler(dialog);
        });
        m_poll.start(10);
    }

    int count = 0;

private:
    QTimer m_poll;
    QPointer<Dialog> m_answered;
};

} // namespace

class tst_frmWebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadsInBrowserViewAndGoesHome();
    void captionShowsConnectingWhileBusyAndStopEndsIt();
    void commonDispatcherSteps_data();
    void commonDispatcherSteps();
    void addressListKeepsEachAddressOnceNewestFirst();
    void historyRecordsOnlyAfterAKnownAddress();
    void historyItemFillsAddressWithoutNavigating();
    void backAndForwardWithAndWithoutPages();
    void framesPageCompletesOncePerFrame();
    void viewsSwitchCommands_data();
    void viewsSwitchCommands();
    void linkCommandsAnswerWithTheirMessages_data();
    void linkCommandsAnswerWithTheirMessages();
    void everyWayBackRestoresThePageCommands_data();
    void everyWayBackRestoresThePageCommands();
    void hidingTheToolbarMovesTheBrowser();
    void resizeGivesBrowserInnerHeightLess965();
    void menuBarFollowsActiveChild();
    void opensMaximizedOverMaximizedDocument();
    void windowsAreIndependent();
    void errMsgProcShowsNumberAndDescription();
    void exitClosesTheWindow();
    void favouritesBarCommands();
    void activationRereadsFavourites();
    void unusableFavouritesFileIsReported();
    void searchEntriesNavigate_data();
    void searchEntriesNavigate();
    void mailWithoutMailProgramReports();
    void backgroundColourChangesWindowAndFile_data();
    void backgroundColourChangesWindowAndFile();
    void linkSourcePrintAndSave();
    void listsAtMost101Links();
    void openAsksForHtmlFile();
    void screenshot();

private:
    frmWebBrowser *openBrowser();
    QWebEngineView *view(frmWebBrowser *browser) const;
    bool waitForLoad(frmWebBrowser *browser, const std::function<void()> &start);
    void typeAddress(frmWebBrowser *browser, const QString &address);
    QString pageUrl(const QString &name) const;
    QStringList addressList(frmWebBrowser *browser) const;
    // Clicks the browser's toolbar button with this key as a person does.
    bool clickButton(frmWebBrowser *browser, const char *key) const;
    // Opens the menu of the menu bar and clicks its item, as a person does;
    // false when either is not there or cannot be chosen.
    bool chooseMenuItem(const char *menuName, const char *itemName) const;
    // findChild searches the whole tree below the browser and returns the first match for the
    // name.
    template<typename T>
    T *child(frmWebBrowser *browser, const QString &name) const
    {
        return browser->findChild<T *>(name);
    }
    // Runs the toolbar button or menu item with this name; false when there is none.
    bool press(frmWebBrowser *browser, const QString &name) const
    {
        // Unlike clickButton(), this triggers the action directly, without going through the
        // toolbar widget; the result only tells whether the action exists.
        QAction *action = child<QAction>(browser, name);
        if (action)
            action->trigger();
        return action;
    }

    // Held by pointer so that init() can make a new home and cleanup() can drop it for every test.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    QTemporaryDir m_pages;
    LocalHttpServer m_server;
    frmMain *m_main = nullptr;
    OfflineGuard m_offline;
    // Empty when the file did not exist, so that on cleanup the test's file is removed instead of
    // left with empty bytes.
    std::optional<QByteArray> m_savedFavourites;
    std::optional<QByteArray> m_savedColourFile;
};

void tst_frmWebBrowser::initTestCase()
{
    // The test that loads /silent expects the request to arrive and the page to stay loading until
    // it is stopped.
    QVERIFY(m_server.listen());
    m_server.addSilentPath(QStringLiteral("/silent"));
    m_server.addPage(QStringLiteral("/served"),
                     "<html><head><meta charset=\"utf-8\"><title>Servida</title></head><body>s</body></html>");

    const auto write = [this](const char *name, const char *html) {
        QFile file(m_pages.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(html);
    };
    write("a.html", "<html><head><meta charset=\"utf-8\"><title>Página A</title></head><body><h1>A</h1>"
                    "<a href=\"b.html\">B</a> <a href=\"frames.html\">marcos</a></body></html>");
    write("b.html", "<html><head><meta charset=\"utf-8\"><title>Página B</title></head><body><p>B</p></body></html>");
    write("frames.html",
          "<html><head><meta charset=\"utf-8\"><title>Marcos</title></head><body>"
          "<p><a href=\"b.html\">B</a></p><iframe src=\"a.html\"></iframe><iframe src=\"b.html\"></iframe>"
          "</body></html>");
    write("nolinks.html",
          "<html><head><meta charset=\"utf-8\"><title>Sin enlaces</title></head><body>solo texto</body></html>");

    write("many.html", [] {
        static QByteArray html = "<html><body>";
        for (int i = 0; i < 150; ++i)
            html += "<a href=\"http://127.0.0.1:1/" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</a> ";
        html += "</body></html>";
        return html.constData();
    }());

    // A missing file is remembered as no value, not as empty bytes, so restore() knows to delete
    // the file rather than write it.
    const auto save = [](const QString &name) -> std::optional<QByteArray> {
        QFile file(AppPaths::besideProgram(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    m_savedFavourites = save(QStringLiteral("Favorites.txt"));
    m_savedColourFile = save(QLatin1String(BackgroundColor::FileName));
    // The guard is installed before any window exists, so no page request can come before it.
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&m_offline);
    m_main = new frmMain;
    m_main->resize(1024, 768);
    m_main->show();
    // The window must be on screen before the tests click into it or grab it.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_frmWebBrowser::cleanupTestCase()
{
    delete m_main;
    // Writes the saved bytes back, or removes the file when there were none to save.
    const auto restore = [](const QString &name, const std::optional<QByteArray> &saved) {
        QFile file(AppPaths::besideProgram(name));
        if (!saved) {
            file.remove();
        } else if (file.open(QIODevice::WriteOnly)) {
            file.write(*saved);
        }
    };
    restore(QStringLiteral("Favorites.txt"), m_savedFavourites);
    restore(QLatin1String(BackgroundColor::FileName), m_savedColourFile);
}

void tst_frmWebBrowser::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
}

void tst_frmWebBrowser::cleanup()
{
    // Every browser is closed and the wait lasts until all are gone before the configuration home
    // is dropped, so no window outlives the home it was opened with.
    m_main->mdiArea()->closeAllSubWindows();
    QVERIFY(waitUntil([&] { return m_main->mdiArea()->subWindowList().isEmpty(); }));
    m_config.reset();
}

QWebEngineView *tst_frmWebBrowser::view(frmWebBrowser *browser) const
{
    return browser->findChild<QWebEngineView *>();
}

bool tst_frmWebBrowser::waitForLoad(frmWebBrowser *browser, const std::function<void()> &start)
{
    // The spy is made before start() runs, so a load that finishes at once is not missed; it waits
    // at most 20 seconds.
    QSignalSpy finished(view(browser), &QWebEngineView::loadFinished);
    start();
    return finished.wait(20000);
}

frmWebBrowser *tst_frmWebBrowser::openBrowser()
{
    // The command makes the new browser the active child; anything else in that place means it did
    // not open.
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraWebBrowser"))->trigger();
    auto *browser = qobject_cast<frmWebBrowser *>(m_main->activeChild());
    if (!browser)
        return nullptr;
    // The navigation-complete handler has run once the address list holds the page.
    auto *addresses = child<QComboBox>(browser, QStringLiteral("cboAddress"));
    // Gives up after the default wait and returns null, which each caller turns into a failed
    // QVERIFY.
    if (!waitUntil([&] { return addresses->count() > 0; }))
        return nullptr;
    return browser;
}

void tst_frmWebBrowser::typeAddress(frmWebBrowser *browser, const QString &address)
{
    QVERIFY(TestSupport::typeInto(child<QComboBox>(browser, QStringLiteral("cboAddress")), address));
}

QString tst_frmWebBrowser::pageUrl(const QString &name) const
{
    // The address list holds file URLs, so expected entries are built the same way from the page
    // folder.
    return QUrl::fromLocalFile(m_pages.filePath(name)).toString();
}

QStringList tst_frmWebBrowser::addressList(frmWebBrowser *browser) const
{
    QStringList items;
    auto *list = child<QComboBox>(browser, QStringLiteral("cboAddress"));
    for (int i = 0; i < list->count(); ++i)
        items.append(list->itemText(i));
    return items;
}

bool tst_frmWebBrowser::clickButton(frmWebBrowser *browser, const char *key) const
{
    auto *bar = child<QToolBar>(browser, QStringLiteral("WebToolbar"));
    // widgetForAction gives the button the toolbar made for the action; a disabled button returns
    // false, since a person could not click it.
    QWidget *button = bar->widgetForAction(child<QAction>(browser, QLatin1String(key)));
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool tst_frmWebBrowser::chooseMenuItem(const char *menuName, const char *itemName) const
{
    QMenuBar *bar = m_main->menuBar();
    const QList<QAction *> entries = bar->actions();
    // Menus are found by their QMenu's object name, because the visible titles carry accelerator
    // marks.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](QAction *action) {
        return action->menu() && action->menu()->objectName() == QLatin1String(menuName);
    });
    // A disabled menu cannot be opened, so this reports false instead of clicking.
    if (entry == entries.end() || !(*entry)->isEnabled())
        return false;
    QMenu *menu = (*entry)->menu();
    // Clicking the centre of the title opens the menu; waiting for it to show avoids clicking into
    // a popup that is not on screen yet.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(*entry).center());
    if (!waitUntil([&] { return menu->isVisible(); }, 5000))
        return false;
    const QList<QAction *> items = menu->actions();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](QAction *action) { return action->objectName() == QLatin1String(itemName); });
    if (item == items.end() || !(*item)->isEnabled()) {
        // The open popup is closed so that none is left behind for the next steps.
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*item).center());
    return true;
}

void tst_frmWebBrowser::loadsInBrowserViewAndGoesHome()
{
    // Triggered directly, not through openBrowser(), so the state can be checked before the first
    // navigation completes.
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraWebBrowser"))->trigger();
    auto *browser = qobject_cast<frmWebBrowser *>(m_main->activeChild());
    QVERIFY(browser);
    QCOMPARE(browser->objectName(), QStringLiteral("frmWebBrowser"));
    QCOMPARE(browser->windowTitle(), QStringLiteral("Orvane Internet Searcher"));
    QVERIFY(browser->parentWidget()->isMaximized());
    // Right after opening, the 500 ms timer runs and the bar shows 90, before the home page
    // appears.
    auto *timer = child<QTimer>(browser, QStringLiteral("Timer1"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    QCOMPARE(child<QProgressBar>(browser, QStringLiteral("tbrProgress"))->value(), 90);
    QVERIFY(child<QTextEdit>(browser, QStringLiteral("Text1"))->isHidden());
    QVERIFY(child<QWidget>(browser, QStringLiteral("picLinksListContainer"))->isVisible());
    QVERIFY(child<QAction>(browser, QStringLiteral("mnuOptionsToolbar"))->isChecked());
    QVERIFY(child<QToolBar>(browser, QStringLiteral("WebToolbar"))->isVisible());
    // Opening the browser leaves a favourites file in place, one it makes if none is there.
    QVERIFY(QFile::exists(browser->favoritesPath()));
    // All ten history items start hidden, since the fresh configuration home holds no recent
    // addresses.
    for (int i = 0; i < 10; ++i)
        QVERIFY(!child<QAction>(browser, QStringLiteral("mnuURLHistory(%1)").arg(i))->isVisible());

    // The home page's title, and then its address as the only list entry, show that the first
    // navigation completed.
    QVERIFY(waitUntil([&] { return browser->windowTitle() == QStringLiteral("Página de inicio"); }, 20000));
    QVERIFY(
        waitUntil([&] { return addressList(browser) == QStringList{WebEngineBrowser::homePage().toString()}; }, 20000));
    // The home page counts as a new address, which decides whether the next typed address is
    // recorded.
    QVERIFY(browser->lastAddressWasNew());
    // An idle browser sets the bar back within one tick, and the timer keeps running.
    QVERIFY(waitUntil([&] { return child<QProgressBar>(browser, QStringLiteral("tbrProgress"))->value() == 0; }, 5000));
    QVERIFY(timer->isActive());
}

void tst_frmWebBrowser::captionShowsConnectingWhileBusyAndStopEndsIt()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    auto *timer = child<QTimer>(browser, QStringLiteral("Timer1"));
    auto *progress = child<QProgressBar>(browser, QStringLiteral("tbrProgress"));
    // Stopping first turns the timer off and zeroes the bar, so the later checks see only what
    // typing does.
    child<QAction>(browser, QStringLiteral("tbrStop"))->trigger();
    QVERIFY(!timer->isActive());
    QCOMPARE(progress->value(), 0);

    QSignalSpy asked(&m_server, &LocalHttpServer::requestReceived);
    // Typing starts the timer again, and the server's request signal shows the navigation really
    // went out before the caption is checked.
    typeAddress(browser, m_server.url(QStringLiteral("/silent")).toString());
    QVERIFY(timer->isActive());
    QVERIFY(asked.wait(20000));
    QVERIFY(waitUntil([&] { return browser->windowTitle() == QStringLiteral("Conectando..."); }, 5000));
    // Only the toolbar commands show progress; a navigation from the address box does not.
    QCOMPARE(progress->value(), 0);

    // Stop ends the pending load, and once loading is over the caption goes back to the page's own
    // title.
    child<QAction>(browser, QStringLiteral("tbrStop"))->trigger();
    QVERIFY(!timer->isActive());
    QCOMPARE(progress->value(), 0);
    QVERIFY(waitUntil([&] { return !view(browser)->page()->isLoading(); }, 20000));
    QVERIFY(waitUntil([&] { return browser->windowTitle() != QLatin1String("Conectando..."); }));
    QCOMPARE(browser->windowTitle(), view(browser)->title());
}

void tst_frmWebBrowser::commonDispatcherSteps_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("timerRuns");
    QTest::addColumn<int>("progress");

    // Every command here starts the timer and sets the bar to 90, except the two stops, which turn
    // the timer off and zero the bar.
    QTest::newRow("print desktop") << "tbrPrintDesktop" << true << 90;
    QTest::newRow("capture desktop") << "tbrCapDesktop" << true << 90;
    QTest::newRow("back from the menu") << "mnuGoBack" << true << 90;
    QTest::newRow("stop") << "tbrStop" << false << 0;
    QTest::newRow("stop from the menu") << "mnuGoStop" << false << 0;
    QTest::newRow("forward from the menu") << "mnuGoForward" << true << 90;
}

void tst_frmWebBrowser::commonDispatcherSteps()
{
    QFETCH(QString, key);
    QFETCH(bool, timerRuns);
    QFETCH(int, progress);

    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    auto *timer = child<QTimer>(browser, QStringLiteral("Timer1"));
    auto *bar = child<QProgressBar>(browser, QStringLiteral("tbrProgress"));
    // Stopped first, so the timer state and the bar value seen after the command come from that
    // command alone.
    child<QAction>(browser, QStringLiteral("tbrStop"))->trigger();
    const QString address = view(browser)->url().toString();

    QVERIFY(press(browser, key));
    QCOMPARE(timer->isActive(), timerRuns);
    QCOMPARE(bar->value(), progress);
    // With no history, back and forward have nowhere to go, and the desktop commands do not
    // navigate, so the address stays the same.
    QCOMPARE(view(browser)->url().toString(), address);
    QVERIFY(!browser->isSourceView());
    // With nothing loading, the bar falls back to 0 on a later tick.
    if (timerRuns)
        QVERIFY(waitUntil([&] { return bar->value() == 0; }, 5000));
}

void tst_frmWebBrowser::addressListKeepsEachAddressOnceNewestFirst()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    const QString home = WebEngineBrowser::homePage().toString();
    // a.html is typed first as a plain path and last as its file URL; both arrive as the same URL,
    // so the list keeps it once, at the top.
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("a.html"))); }));
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("b.html"))); }));
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, pageUrl(QStringLiteral("a.html"))); }));
    QVERIFY(waitUntil([&] {
        return addressList(browser)
               == (QStringList{pageUrl(QStringLiteral("a.html")), pageUrl(QStringLiteral("b.html")), home});
    }));
    QCOMPARE(child<QComboBox>(browser, QStringLiteral("cboAddress"))->currentText(), pageUrl(QStringLiteral("a.html")));
    QCOMPARE(browser->windowTitle(), QStringLiteral("Página A"));
}

void tst_frmWebBrowser::historyRecordsOnlyAfterAKnownAddress()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(browser->lastAddressWasNew());

    // The home page was new, so this address goes unrecorded.
    const QString first = m_pages.filePath(QStringLiteral("a.html"));
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, first); }));
    // Nothing is stored yet, so the history reads as no list at all.
    QCOMPARE(RecentUrls::read(), std::nullopt);
    // a.html was new as well, so the flag is set again after its completion.
    QVERIFY(waitUntil([&] { return browser->lastAddressWasNew(); }));

    // Going back completes on a known address: the next typed one is recorded.
    QVERIFY(waitForLoad(browser, [&] { child<QAction>(browser, QStringLiteral("tbrBack"))->trigger(); }));
    QVERIFY(waitUntil([&] { return !browser->lastAddressWasNew(); }));
    const QString second = m_pages.filePath(QStringLiteral("b.html"));
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, second); }));
    // Only the address typed after a known one is stored.
    QCOMPARE(RecentUrls::read(), QStringList{second});
    auto *item = child<QAction>(browser, QStringLiteral("mnuURLHistory(0)"));
    QVERIFY(item->isVisible());
    QCOMPARE(item->text(), second);
    // With a single entry, only the first history item is shown.
    QVERIFY(!child<QAction>(browser, QStringLiteral("mnuURLHistory(1)"))->isVisible());
}

void tst_frmWebBrowser::historyItemFillsAddressWithoutNavigating()
{
    const QString stored = QStringLiteral("http://127.0.0.1:1/?a=1&b=2");
    // Written before opening so the new window shows them, with the later write, newer.example,
    // first.
    RecentUrls::write(stored);
    RecentUrls::write(QStringLiteral("newer.example"));
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    auto *second = child<QAction>(browser, QStringLiteral("mnuURLHistory(1)"));
    QVERIFY(second->isVisible());
    QCOMPARE(child<QAction>(browser, QStringLiteral("mnuURLHistory(0)"))->text(), QStringLiteral("newer.example"));
    QVERIFY(!child<QAction>(browser, QStringLiteral("mnuURLHistory(2)"))->isVisible());

    const QUrl before = view(browser)->url();
    // Choosing an item only puts its address in the box; the view neither loads nor changes its
    // address.
    second->trigger();
    QCOMPARE(child<QComboBox>(browser, QStringLiteral("cboAddress"))->currentText(), stored);
    QVERIFY(!view(browser)->page()->isLoading());
    QCOMPARE(view(browser)->url(), before);
}

void tst_frmWebBrowser::backAndForwardWithAndWithoutPages()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    const QUrl home = view(browser)->url();
    // Back with no history shows no message box and starts no load.
    QVERIFY(press(browser, QStringLiteral("tbrBack")));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!view(browser)->page()->isLoading());
    QCOMPARE(view(browser)->url(), home);

    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("a.html"))); }));
    QVERIFY(waitForLoad(browser, [&] { child<QAction>(browser, QStringLiteral("mnuGoBack"))->trigger(); }));
    QCOMPARE(view(browser)->url(), home);
    QVERIFY(waitForLoad(browser, [&] { QVERIFY(press(browser, QStringLiteral("tbrForward"))); }));
    QCOMPARE(view(browser)->url().toString(), pageUrl(QStringLiteral("a.html")));
    // Forward at the end of the history stays just as quiet.
    QVERIFY(press(browser, QStringLiteral("tbrForward")));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(waitUntil([&] { return browser->windowTitle() == QStringLiteral("Página A"); }));
}

void tst_frmWebBrowser::framesPageCompletesOncePerFrame()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    auto *control = child<WebBrowserControl>(browser, QStringLiteral("ctlWebBrowser"));
    // The spy is on the control's per-frame signal: the page and its two iframes give three
    // completions.
    QSignalSpy completed(control, &WebBrowserControl::navigateComplete2);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("frames.html"))); }));
    QVERIFY(waitUntil([&] { return completed.count() == 3; }));
    // Every frame's event puts the page's own address first again, now a known one.
    QCOMPARE(addressList(browser).first(), pageUrl(QStringLiteral("frames.html")));
    QCOMPARE(addressList(browser).count(pageUrl(QStringLiteral("frames.html"))), 1);
    QVERIFY(!browser->lastAddressWasNew());
    QCOMPARE(browser->windowTitle(), QStringLiteral("Marcos"));
}

void tst_frmWebBrowser::viewsSwitchCommands_data()
{
    QTest::addColumn<QString>("restore");
    QTest::newRow("restore item") << "mnuLinksRestoreWebBrowser";
    QTest::newRow("restore button") << "tbrRestoreWebBrowser";
    QTest::newRow("animation picture") << "picAnimation";
    QTest::newRow("home item") << "mnuGoHome";
}

void tst_frmWebBrowser::viewsSwitchCommands()
{
    QFETCH(QString, restore);

    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("a.html"))); }));
    const auto menuEnabled = [&](const char *name) { return child<QMenu>(browser, QLatin1String(name))->isEnabled(); };
    const auto itemEnabled = [&](const char *name) {
        return child<QAction>(browser, QLatin1String(name))->isEnabled();
    };
    // checkView lists the commands each view enables: the page commands only in the browser view,
    // the source's print and save only in the source view, and the rest in both.
    const auto checkView = [&](bool browserView) {
        QCOMPARE(browser->isSourceView(), !browserView);
        QCOMPARE(child<QTextEdit>(browser, QStringLiteral("Text1"))->isVisible(), !browserView);
        QCOMPARE(child<QWidget>(browser, QStringLiteral("ctlWebBrowser"))->isVisible(), browserView);
        for (const char *menu : {"mnuGo", "mnuFile", "mnuCopy"})
            QCOMPARE(menuEnabled(menu), browserView);
        for (const char *menu : {"mnuOptions", "mnuSearch", "mnuMail", "mnuLinks"})
            QVERIFY(menuEnabled(menu));
        for (const char *button : {"tbrBack", "tbrForward", "tbrStop", "tbrRefresh", "tbrHome", "tbrSearch",
                                   "tbrFavoritesList", "tbrPrintDesktop", "tbrCapDesktop"})
            QCOMPARE(itemEnabled(button), browserView);
        for (const char *item : {"tbrPrintHTMLDoc", "tbrSaveHTMLDoc", "mnuLinksPrintHTMLdoc", "mnuLinksSaveHTMLdoc"})
            QCOMPARE(itemEnabled(item), !browserView);
        for (const char *button : {"tbrInbox", "tbrListLinks", "tbrDisplayCurrHTMLDoc", "tbrRestoreWebBrowser"})
            QVERIFY(itemEnabled(button));
    };
    checkView(true);

    QVERIFY(press(browser, QStringLiteral("tbrDisplayCurrHTMLDoc")));
    checkView(false);
    auto *text = child<QTextEdit>(browser, QStringLiteral("Text1"));
    // The source view shows the body markup of a.html as the page holds it.
    QCOMPARE(text->toPlainText(),
             QStringLiteral("<h1>A</h1><a href=\"b.html\">B</a> <a href=\"frames.html\">marcos</a>"));

    // Each row brings the browser view back a different way: a click on the picture, a toolbar
    // press, or a menu item run directly.
    if (restore == u"picAnimation") {
        QTest::mouseClick(child<QLabel>(browser, restore), Qt::LeftButton);
    } else if (restore.startsWith(u"tbr")) {
        QVERIFY(press(browser, restore));
    } else {
        // A disabled menu cannot be chosen by the user; the command runs all the same.
        child<QAction>(browser, restore)->setEnabled(true);
        child<QAction>(browser, restore)->trigger();
    }
    checkView(true);
    // Going back to the browser view also clears the source text.
    QVERIFY(text->toPlainText().isEmpty());
}

void tst_frmWebBrowser::linkCommandsAnswerWithTheirMessages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("page without links") << "nolinks.html" << QStringList{"tbrListLinks"}
                                        << QStringList{"Tarvelin|No hay enlaces|0"};
    QTest::newRow("link source before listing")
        << "a.html" << QStringList{"tbrDisplayLinkHTMLDoc"} << QStringList{"Tarvelin|Todavía no ha listado enlaces|0"};
    // Showing the source gives no message, while print and save each report that there is no
    // document yet, so three keys give two messages.
    QTest::newRow("print and save without a link list")
        << "a.html" << QStringList{"tbrDisplayCurrHTMLDoc", "tbrPrintHTMLDoc", "tbrSaveHTMLDoc"}
        << QStringList{"Tarvelin|Todavía no hay documentos HTML|0", "Tarvelin|No HTML document yet|0"};
}

void tst_frmWebBrowser::linkCommandsAnswerWithTheirMessages()
{
    QFETCH(QString, page);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, messages);

    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(page)); }));
    // Made after the page has loaded, so only the commands' own messages are recorded.
    MessageRecorder recorder;
    for (const QString &key : keys)
        QVERIFY(press(browser, key));
    QCOMPARE(recorder.seen, messages);
}

void tst_frmWebBrowser::everyWayBackRestoresThePageCommands_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("restore button") << "tbrRestoreWebBrowser";
    QTest::newRow("animation picture") << "picAnimation";
    QTest::newRow("restore item of the links menu") << "mnuLinksRestoreWebBrowser";
    QTest::newRow("address typed") << "cboAddress";
}

void tst_frmWebBrowser::everyWayBackRestoresThePageCommands()
{
    QFETCH(QString, way);

    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("a.html"))); }));
    // Lists what is off: page buttons whose toolbar widget is disabled, and the titles of disabled
    // menus on the menu bar. An empty list means every page command is back.
    const auto pageCommandsEnabled = [&] {
        QStringList off;
        for (const char *key :
             {"tbrBack", "tbrForward", "tbrStop", "tbrRefresh", "tbrHome", "tbrSearch", "tbrFavoritesList"}) {
            auto *bar = child<QToolBar>(browser, QStringLiteral("WebToolbar"));
            if (!bar->widgetForAction(child<QAction>(browser, QLatin1String(key)))->isEnabled())
                off.append(QLatin1String(key));
        }
        for (QAction *menu : m_main->menuBar()->actions()) {
            if (!menu->isEnabled())
                off.append(menu->text());
        }
        return off;
    };

    // clickButton() is used so that a disabled button fails here just as it would for a user.
    QVERIFY(clickButton(browser, "tbrDisplayCurrHTMLDoc"));
    QVERIFY(browser->isSourceView());
    // The links bring the page back on screen and leave the source's commands.
    QVERIFY(clickButton(browser, "tbrListLinks"));
    QVERIFY(!browser->isSourceView());
    // The page buttons and the Go, File and Copy menus stay disabled after the links are listed.
    QCOMPARE(pageCommandsEnabled(), (QStringList{"tbrBack", "tbrForward", "tbrStop", "tbrRefresh", "tbrHome",
                                                 "tbrSearch", "tbrFavoritesList", "&Ir", "A&rchivo", "&Copiar"}));

    if (way == u"picAnimation")
        QTest::mouseClick(child<QLabel>(browser, way), Qt::LeftButton);
    else if (way == u"cboAddress")
        QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("b.html"))); }));
    else if (way.startsWith(u"tbr"))
        QVERIFY(clickButton(browser, way.toLatin1().constData()));
    else
        QVERIFY(chooseMenuItem("mnuLinks", way.toLatin1().constData()));

    // Whichever way was taken, every page command is enabled again and the source's print and save
    // are off.
    QCOMPARE(pageCommandsEnabled(), QStringList());
    QVERIFY(!child<QAction>(browser, QStringLiteral("tbrPrintHTMLDoc"))->isEnabled());
    QVERIFY(!child<QAction>(browser, QStringLiteral("tbrSaveHTMLDoc"))->isEnabled());
    QVERIFY(child<QTextEdit>(browser, QStringLiteral("Text1"))->isHidden());
    // The page's own menu works again.
    QVERIFY(waitForLoad(browser, [&] { QVERIFY(chooseMenuItem("mnuGo", "mnuGoRefresh")); }));
}

void tst_frmWebBrowser::hidingTheToolbarMovesTheBrowser()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    auto *page = child<QWidget>(browser, QStringLiteral("ctlWebBrowser"));
    auto *text = child<QWidget>(browser, QStringLiteral("Text1"));
    auto *toolbar = child<QToolBar>(browser, QStringLiteral("WebToolbar"));
    auto *addressBar = child<QWidget>(browser, QStringLiteral("picAddressContainer"));
    auto *toolbarItem = child<QAction>(browser, QStringLiteral("mnuOptionsToolbar"));
    const int top = page->y();
    const int textTop = text->y();
    // The address bar starts 360 twips down, which is how far hiding the toolbar moves things up;
    // the browser view starts at 1350 twips.
    const int shift = Units::toPixels(360);
    QCOMPARE(top, Units::toPixels(1350));
    QCOMPARE(addressBar->y(), shift);

    toolbarItem->trigger();
    QVERIFY(!toolbar->isVisible());
    QCOMPARE(page->y(), top - shift);
    QCOMPARE(addressBar->y(), 0);
    // The source text box does not move with the browser view.
    QCOMPARE(text->y(), textTop);
    // The check mark is set when the menu is about to show, so the signal is emitted by hand.
    emit child<QMenu>(browser, QStringLiteral("mnuOptions"))->aboutToShow();
    QVERIFY(!toolbarItem->isChecked());

    // A resize while the toolbar is hidden keeps the shifted position.
    browser->parentWidget()->showNormal();
    browser->parentWidget()->resize(700, 500);
    QCOMPARE(page->y(), top - shift);

    toolbarItem->trigger();
    QVERIFY(toolbar->isVisible());
    QCOMPARE(page->y(), top);
    QCOMPARE(addressBar->y(), shift);
}

void tst_frmWebBrowser::resizeGivesBrowserInnerHeightLess965()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    browser->parentWidget()->showNormal();
    // At each size the browser view is the inner width less 100 twips and the inner height less
    // 965, the source box matches it, and the address and links lists are the width less 1060 and
    // less 1030.
    for (const QSize &size : {QSize(900, 600), QSize(640, 400), QSize(1000, 700)}) {
        browser->parentWidget()->resize(size);
        const int width = Units::toTwips(browser->width());
        const int height = Units::toTwips(browser->height());
        QCOMPARE(child<QWidget>(browser, QStringLiteral("ctlWebBrowser"))->height(), Units::toPixels(height - 965));
        QCOMPARE(child<QWidget>(browser, QStringLiteral("ctlWebBrowser"))->width(), Units::toPixels(width - 100));
        QCOMPARE(child<QWidget>(browser, QStringLiteral("Text1"))->size(),
                 child<QWidget>(browser, QStringLiteral("ctlWebBrowser"))->size());
        QCOMPARE(child<QWidget>(browser, QStringLiteral("cboAddress"))->width(), Units::toPixels(width - 1060));
        QCOMPARE(child<QWidget>(browser, QStringLiteral("cboLinksList"))->width(), Units::toPixels(width - 1030));
        QCOMPARE(child<QWidget>(browser, QStringLiteral("picAddressContainer"))->width(), browser->width());
    }
}

void tst_frmWebBrowser::opensMaximizedOverMaximizedDocument()
{
    // A maximized document comes first, so the browser opens over it, and both end up filling the
    // area's viewport.
    m_main->openNewDocument();
    QMdiSubWindow *document = m_main->mdiArea()->currentSubWindow();
    QVERIFY(document->isMaximized());
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    const QSize area = m_main->mdiArea()->viewport()->size();
    auto *sub = qobject_cast<QMdiSubWindow *>(browser->parentWidget());
    QVERIFY(sub->isMaximized());
    QCOMPARE(sub->size(), area);

    // Back to the document: it is maximized as well, as MDI children are.
    m_main->mdiArea()->setActiveSubWindow(document);
    QVERIFY(document->isMaximized());
    QCOMPARE(document->size(), area);
}

void tst_frmWebBrowser::menuBarFollowsActiveChild()
{
    m_main->openNewDocument();
    // The main menus are taken with a document open, for comparison once the browser is gone.
    const QList<QAction *> mainMenus = m_main->menuBar()->actions();
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);

    QStringList shown;
    for (QAction *menu : m_main->menuBar()->actions())
        shown.append(menu->text());
    // The browser's seven menus replace the main ones, and each of them belongs to the browser.
    QCOMPARE(shown, (QStringList{"&Ir", "A&rchivo", "&Opciones", "B&uscadores", "&Copiar", "&Correo", "&Enlaces"}));
    for (QAction *menu : m_main->menuBar()->actions())
        QCOMPARE(menu->menu()->parent(), browser);

    const QList<QMdiSubWindow *> windows = m_main->mdiArea()->subWindowList();
    // Activating the document brings back the main menus, and activating the browser brings back
    // its own.
    m_main->mdiArea()->setActiveSubWindow(windows.first());
    QCOMPARE(m_main->menuBar()->actions(), mainMenus);
    m_main->mdiArea()->setActiveSubWindow(windows.last());
    QCOMPARE(m_main->menuBar()->actions().first()->menu()->objectName(), QStringLiteral("mnuGo"));
    windows.last()->close();
    // Closing the browser restores the main menus once its window has gone.
    QVERIFY(waitUntil([&] { return m_main->menuBar()->actions() == mainMenus; }));
}

void tst_frmWebBrowser::windowsAreIndependent()
{
    frmWebBrowser *first = openBrowser();
    frmWebBrowser *second = openBrowser();
    QVERIFY(first && second && first != second);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);

    // A load in the second window leaves the first window's address list and caption alone.
    QVERIFY(waitForLoad(second, [&] { typeAddress(second, m_server.url(QStringLiteral("/served")).toString()); }));
    QVERIFY(waitUntil([&] { return second->windowTitle() == QStringLiteral("Servida"); }));
    QCOMPARE(addressList(first), QStringList{WebEngineBrowser::homePage().toString()});
    QCOMPARE(first->windowTitle(), QStringLiteral("Página de inicio"));

    // Stop and the source view act only on the window they run in.
    QVERIFY(press(second, QStringLiteral("tbrStop")));
    QVERIFY(child<QTimer>(first, QStringLiteral("Timer1"))->isActive());
    QVERIFY(!child<QTimer>(second, QStringLiteral("Timer1"))->isActive());
    QVERIFY(press(second, QStringLiteral("tbrDisplayCurrHTMLDoc")));
    QVERIFY(second->isSourceView());
    QVERIFY(!first->isSourceView());
}

void tst_frmWebBrowser::errMsgProcShowsNumberAndDescription()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    MessageRecorder recorder;
    // The box has a fixed title and no icon, and its text is built as errorReportText builds it.
    browser->errMsgProc(QStringLiteral("OutlookLogon"), {429, QStringLiteral("No mail program")});
    QCOMPARE(recorder.seen, QStringList{"Tarvelin|OutlookLogon\r\n429     No mail program|0"});
}

void tst_frmWebBrowser::exitClosesTheWindow()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    // The QPointer turns null once the window is deleted, so the wait ends when exit has closed
    // it.
    QPointer<frmWebBrowser> guard(browser);
    child<QAction>(browser, QStringLiteral("mnuGoExit"))->trigger();
    QVERIFY(waitUntil([&] { return !guard; }));
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

void tst_frmWebBrowser::favouritesBarCommands()
{
    // Removed so the browser starts from an empty favourites file of its own making.
    QFile::remove(AppPaths::besideProgram(QStringLiteral("Favorites.txt")));
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    auto *linksBar = child<QWidget>(browser, QStringLiteral("picLinksListContainer"));
    auto *favourites = child<QComboBox>(browser, QStringLiteral("cboFavoritesList"));
    auto *address = child<QComboBox>(browser, QStringLiteral("cboAddress"));
    const auto click = [&](const char *button) { child<QPushButton>(browser, QLatin1String(button))->click(); };
    const auto fileBytes = [&] {
        QFile file(browser->favoritesPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    QCOMPARE(fileBytes(), QByteArray());

    // The favourites command swaps the links bar for the favourites bar.
    child<QAction>(browser, QStringLiteral("tbrFavoritesList"))->trigger();
    QVERIFY(!linksBar->isVisible());
    QVERIFY(child<QWidget>(browser, QStringLiteral("cmdAddFavorite"))->isVisible());

    MessageRecorder recorder;
    // Select and delete with an empty list each answer with a message, and adding b.example a
    // second time reports a duplicate.
    click("cmdSelectFavorite");
    click("cmdDeleteFavorite");
    for (const char *typed : {"b.example", "A.example", "c.example", "b.example"}) {
        address->setEditText(QLatin1String(typed));
        click("cmdAddFavorite");
    }
    QCOMPARE(recorder.seen, (QStringList{"Tarvelin|No entry in Favorites List yet|0",
                                         "Tarvelin|Aún no hay direcciones en la Lista de Favoritos|0",
                                         "Tarvelin|La Lista de Favoritos ya tiene esta dirección|0"}));
    // Three entries, sorted without regard to case, with the first one shown.
    QCOMPARE(fileBytes(), QByteArray("A.example\r\nb.example\r\nc.example\r\n"));
    QCOMPARE(favourites->count(), 3);
    QCOMPARE(favourites->currentText(), QStringLiteral("A.example"));

    const QUrl shown = view(browser)->url();
    // Selecting copies the entry into the address box and does not navigate.
    favourites->setCurrentIndex(1);
    click("cmdSelectFavorite");
    QCOMPARE(address->currentText(), QStringLiteral("b.example"));
    QVERIFY(!view(browser)->page()->isLoading());
    QCOMPARE(view(browser)->url(), shown);

    click("cmdDeleteFavorite");
    // Deleting the middle entry rewrites the file with the CR LF, CR, CR LF separator and shows
    // the first entry again.
    QCOMPARE(fileBytes(), QByteArray("A.example\r\n\r\r\nc.example\r\n"));
    QCOMPARE(favourites->currentText(), QStringLiteral("A.example"));

    // Leaving the favourites bar brings the links bar back.
    click("cmdExitFavoritesList");
    QVERIFY(linksBar->isVisible());
}

void tst_frmWebBrowser::activationRereadsFavourites()
{
    frmWebBrowser *first = openBrowser();
    frmWebBrowser *second = openBrowser();
    QVERIFY(first && second);
    QFile file(first->favoritesPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A lone CR, an all-space line and no final line end together read back as three entries.
    file.write("z.example\r\n  \r\ny.example\rx.example");
    file.close();
    auto *favourites = child<QComboBox>(first, QStringLiteral("cboFavoritesList"));
    // Writing the file changes nothing in the list until the window is activated.
    QVERIFY(favourites->findText(QStringLiteral("y.example")) < 0);

    // Activation re-reads the file: three entries, y.example second and the first one selected,
    // while the other window still has none of them.
    m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    QCOMPARE(favourites->count(), 3);
    QCOMPARE(favourites->itemText(1), QStringLiteral("y.example"));
    QCOMPARE(favourites->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(second, QStringLiteral("cboFavoritesList"))->findText(QStringLiteral("y.example")), -1);
}

void tst_frmWebBrowser::unusableFavouritesFileIsReported()
{
    const QString path = AppPaths::besideProgram(QStringLiteral("Favorites.txt"));
    QFile::remove(path);
    // A folder stands where the file should be, made before the browser opens.
    QVERIFY(QDir().mkdir(path));
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    child<QComboBox>(browser, QStringLiteral("cboAddress"))->setEditText(QStringLiteral("a.example"));
    MessageRecorder recorder;
    child<QPushButton>(browser, QStringLiteral("cmdAddFavorite"))->click();
    // The folder's state is taken and the folder removed before any check, so a failing check
    // cannot leave it for later tests.
    const bool stillFolder = QFileInfo(path).isDir();
    QDir().rmdir(path);
    QCOMPARE(recorder.seen,
             QStringList{QStringLiteral("Tarvelin|No se pudo guardar la Lista de Favoritos en %1|0").arg(path)});
    QVERIFY(stillFolder);
    // The failed save leaves the favourites list empty.
    QCOMPARE(child<QComboBox>(browser, QStringLiteral("cboFavoritesList"))->count(), 0);
}

void tst_frmWebBrowser::searchEntriesNavigate_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QUrl>("requested");

    QTest::newRow("yahoo two words") << "mnuSearchYahoo" << true << "dos palabras"
                                     << "Escriba lo que busca en la Web."
                                     << QUrl(QStringLiteral("http://search.yahoo.com/bin/search?p=dos palabras"));
    QTest::newRow("lycos cancelled") << "mnuSearchLycos" << false << "ignorado"
                                     << "Escriba lo que busca en la Web."
                                     << QUrl(QStringLiteral("http://www.lycos.com/cgi-bin/pursuit?cat=dir&query="));
    QTest::newRow("google asks nothing") << "mnuSearchGoogle" << true << ""
                                         << "" << QUrl(QStringLiteral("http://www.google.com/"));
}

void tst_frmWebBrowser::searchEntriesNavigate()
{
    QFETCH(QString, item);
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, prompt);
    QFETCH(QUrl, requested);

    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    // Cleared after opening, so the first blocked address is the search's own and not one the home
    // page asked for.
    m_offline.blocked.clear();
    QString seenPrompt;
    DialogAnswer<QInputDialog> answer([&](QInputDialog *input) {
        // Records the title, the label and the text the box opened with, then puts in the row's
        // words.
        seenPrompt = input->windowTitle() + u'|' + input->labelText() + u'|' + input->textValue();
        input->setTextValue(typed);
        if (accept)
            input->accept();
        else
            input->reject();
    });
    child<QAction>(browser, item)->trigger();
    // An engine with a prompt asks under a fixed title with an empty box; one without a prompt
    // opens no dialog, so nothing is recorded.
    QCOMPARE(seenPrompt, prompt.isEmpty() ? QString() : QStringLiteral("Buscando...|") + prompt + u'|');
    // The guard blocks the search address, which is how its exact form is seen without leaving the
    // machine; a cancelled question still navigates, with no words.
    QVERIFY(waitUntil([&] { return !m_offline.blocked.isEmpty(); }));
    QCOMPARE(m_offline.blocked.first(), requested);
}

void tst_frmWebBrowser::mailWithoutMailProgramReports()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QTemporaryDir emptyBin;
    const QByteArray path = qgetenv("PATH");
    // With an empty folder as PATH, no mail program can be found.
    qputenv("PATH", emptyBin.path().toUtf8());
    MessageRecorder recorder;
    child<QAction>(browser, QStringLiteral("mnuMailContacts"))->trigger();
    QVERIFY(press(browser, QStringLiteral("tbrInbox")));
    // PATH comes back before the checks, so a failing check cannot leave it empty.
    qputenv("PATH", path);
    // Both commands report error 429 under the same logon message; the rest of the text is not
    // pinned.
    QCOMPARE(recorder.seen.size(), 2);
    for (const QString &seen : std::as_const(recorder.seen))
        QVERIFY2(seen.startsWith(QStringLiteral("Tarvelin|OutlookLogon\r\n429     ")) && seen.endsWith(u"|0"),
                 qPrintable(seen));
}

void tst_frmWebBrowser::backgroundColourChangesWindowAndFile_data()
{
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("white") << QColor(Qt::white) << true << QByteArray("16777215\r\n");
    QTest::newRow("red") << QColor(255, 0, 0) << true << QByteArray("255\r\n");
    QTest::newRow("cancelled") << QColor(255, 0, 0) << false << QByteArray("untouched");
}

void tst_frmWebBrowser::backgroundColourChangesWindowAndFile()
{
    QFETCH(QColor, chosen);
    QFETCH(bool, accept);
    QFETCH(QByteArray, file);

    const QString path = AppPaths::besideProgram(QLatin1String(BackgroundColor::FileName));
    {
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        // The preset bytes show whether the file was rewritten; a cancelled dialog leaves them as
        // they are.
        before.write("untouched");
    }
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    const QColor design = browser->palette().color(QPalette::Window);
    DialogAnswer<QColorDialog> answer([&](QColorDialog *dialog) {
        dialog->setCurrentColor(chosen);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    child<QAction>(browser, QStringLiteral("mnuFileChange"))->trigger();
    // Exactly one dialog opened for the command.
    QCOMPARE(answer.count, 1);
    // Accepting paints the window's background, while cancelling keeps the design colour.
    QCOMPARE(browser->palette().color(QPalette::Window), accept ? chosen : design);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), file);

    // A new window starts with the design colour again.
    frmWebBrowser *next = openBrowser();
    QVERIFY(next);
    QCOMPARE(next->palette().color(QPalette::Window), design);
}

void tst_frmWebBrowser::linkSourcePrintAndSave()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("a.html"))); }));
    auto *links = child<QComboBox>(browser, QStringLiteral("cboLinksList"));
    auto *text = child<QTextEdit>(browser, QStringLiteral("Text1"));
    QVERIFY(press(browser, QStringLiteral("tbrListLinks")));
    // a.html has two links, and the list shows the first, b.html.
    QCOMPARE(links->count(), 2);
    QCOMPARE(links->currentText(), pageUrl(QStringLiteral("b.html")));

    // The text box is filled with the link's source, not the page's.
    QVERIFY(press(browser, QStringLiteral("tbrDisplayLinkHTMLDoc")));
    QVERIFY(browser->isSourceView());
    QVERIFY(text->toPlainText().contains(QStringLiteral("<title>Página B</title>")));

    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("printed.pdf"));
    // The factory makes the default printer write a PDF file, so printing can be checked by the
    // file's size.
    DefaultPrinter::setFactory([pdf] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });
    MessageRecorder recorder;
    QVERIFY(press(browser, QStringLiteral("tbrPrintHTMLDoc")));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // Saving with text in the box gives no message.
    QVERIFY(press(browser, QStringLiteral("tbrSaveHTMLDoc")));
    // A factory that makes no printer stands for a machine without one, and printing then reports
    // error 482.
    DefaultPrinter::setFactory([] { return std::unique_ptr<QPrinter>(); });
    child<QAction>(browser, QStringLiteral("mnuLinksPrintHTMLdoc"))->trigger();
    // The factory is reset before the test goes on.
    DefaultPrinter::setFactory({});
    text->clear();
    // Saving with the box empty reports that there is no document or that it is empty.
    QVERIFY(press(browser, QStringLiteral("tbrSaveHTMLDoc")));
    QCOMPARE(recorder.seen,
             (QStringList{"Tarvelin|mnuLinkPrintHTMLDoc_Click\r\n482     No hay ninguna impresora predeterminada|0",
                          "Tarvelin|Todavía no tiene documentos HTML o el documento HTML está vacío|0"}));
}

void tst_frmWebBrowser::listsAtMost101Links()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("many.html"))); }));
    auto *links = child<QComboBox>(browser, QStringLiteral("cboLinksList"));
    child<QAction>(browser, QStringLiteral("mnuLinksListLinks"))->trigger();
    // The list stops at 101 links, 0 to 100, out of the page's 150.
    QCOMPARE(links->count(), 101);
    QCOMPARE(links->itemText(0), QStringLiteral("http://127.0.0.1:1/0"));
    QCOMPARE(links->itemText(100), QStringLiteral("http://127.0.0.1:1/100"));

    // A new navigation from the address box empties the list.
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("b.html"))); }));
    QCOMPARE(links->count(), 0);
}

void tst_frmWebBrowser::openAsksForHtmlFile()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    const QUrl home = view(browser)->url();
    QStringList filters;
    {
        // The scope ends the cancelling answer before the second dialog opens, so only one
        // answerer is live at a time.
        DialogAnswer<QFileDialog> cancel([&](QFileDialog *dialog) {
            filters = dialog->nameFilters();
            dialog->reject();
        });
        child<QAction>(browser, QStringLiteral("mnuFileOpen"))->trigger();
        QCOMPARE(cancel.count, 1);
    }
    // The dialog shows the filter with its patterns added after the given text.
    QCOMPARE(filters, QStringList{"Html Files (*.html) (*.html *.htm)"});
    QVERIFY(!view(browser)->page()->isLoading());
    QCOMPARE(view(browser)->url(), home);

    DialogAnswer<QFileDialog> choose([&](QFileDialog *dialog) {
        TestSupport::chooseInFileDialog(dialog, m_pages.filePath(QStringLiteral("b.html")));
    });
    QVERIFY(waitForLoad(browser, [&] { child<QAction>(browser, QStringLiteral("mnuFileOpen"))->trigger(); }));
    QCOMPARE(view(browser)->url().toString(), pageUrl(QStringLiteral("b.html")));
}

void tst_frmWebBrowser::screenshot()
{
    frmWebBrowser *browser = openBrowser();
    QVERIFY(browser);
    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("frames.html"))); }));
    QVERIFY(press(browser, QStringLiteral("tbrListLinks")));
    // Waits for the bar to return to 0 so the picture shows an idle window.
    QVERIFY(waitUntil([&] { return child<QProgressBar>(browser, QStringLiteral("tbrProgress"))->value() == 0; }));
    // Set TARVELIN_SCREENSHOT_DIR to keep the pictures.
    const QString target = qEnvironmentVariable("TARVELIN_SCREENSHOT_DIR");
    const auto shoot = [&](const QString &name) {
        const QImage image = m_main->grab().toImage();
        QVERIFY(!image.isNull());
        // Without the variable the grab is still checked, but nothing is saved.
        if (!target.isEmpty())
            QVERIFY(image.save(target + u'/' + name));
    };
    shoot(QStringLiteral("frmWebBrowser.png"));

    QFile favourites(browser->favoritesPath());
    QVERIFY(favourites.open(QIODevice::WriteOnly));
    favourites.write("http://127.0.0.1/\r\nhttps://www.qt.io/\r\n");
    favourites.close();
    // Clearing and then setting the active window activates the browser again, which re-reads the
    // favourites just written.
    m_main->mdiArea()->setActiveSubWindow(nullptr);
    m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(browser->parentWidget()));
    QVERIFY(press(browser, QStringLiteral("tbrFavoritesList")));
    QCOMPARE(child<QComboBox>(browser, QStringLiteral("cboFavoritesList"))->count(), 2);
    shoot(QStringLiteral("frmWebBrowser-favourites.png"));

    QVERIFY(waitForLoad(browser, [&] { typeAddress(browser, m_pages.filePath(QStringLiteral("a.html"))); }));
    QVERIFY(press(browser, QStringLiteral("tbrDisplayCurrHTMLDoc")));
    QVERIFY(browser->isSourceView());
    shoot(QStringLiteral("frmWebBrowser-source.png"));
}

QTEST_MAIN(tst_frmWebBrowser)
#include "tst_frmwebbrowser.moc"
