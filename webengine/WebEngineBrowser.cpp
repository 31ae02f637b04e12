#include "webengine/WebEngineBrowser.h"

#include "platform/SettingsStore.h"
#include "platform/WebEngineModule.h"
#include "webengine/LoginDialog.h"
#include "webengine/WebDownload.h"
#include "webengine/WebPageAnswers.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWindow>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <type_traits>

// Qt GUI's own hook for the context that Qt WebEngine reads at start; it is
// exported for Qt WebEngine, which sets it the same way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace {

// Addresses of every frame below the top document, depth first. Frames of
// other sites keep their address to themselves; they count with an empty one.
const char FramesScript[] = R"(
(function () {
    var found = [];
    function walk(w) {
        for (var i = 0; i < w.length; ++i) {
            var address = '';
            try { address = w[i].location.href; } catch (e) {}
            found.push(address);
            walk(w[i]);
        }
    }
    walk(window);
    return found;
})()
)";

const char BodyScript[] = "document.body ? document.body.innerHTML : null";

const char LinksScript[] = "Array.prototype.map.call(document.links, function (a) { return a.href; })";

QUrl configuredPage(const char *key, const char *defaultAddress)
{
    const QString address = SettingsStore::get(QLatin1String(WebEngineBrowser::SettingsApplication),
                                               QLatin1String(WebEngineBrowser::SettingsSection), QLatin1String(key));
    return WebEngineBrowser::urlFromAddress(address.trimmed().isEmpty() ? QLatin1String(defaultAddress) : address);
}

// Page views draw with Qt Quick's software renderer and Chromium composes in
// software too, so no OpenGL driver is loaded and the windows that hold them
// keep drawing with the raster engine. On a machine without a graphics driver
// OpenGL is itself a software renderer, and far slower at it than this; the
// price is WebGL, which this way is unavailable. Chosen before the first
// view, when the scene graph and the engine read it.
QWebEngineView *newSoftwareView(QWidget *parent)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine reads the shared context's format as it starts and fails
    // without one. A context that is never created answers with the default
    // format and loads no OpenGL driver.
    if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext(QCoreApplication::instance()));
    // The engine also asks whether OpenGL may run on threads, which on X11
    // makes a trial context and so loads the driver. Nothing in this process
    // draws with OpenGL, so X11's OpenGL support, first set up on that
    // question, is left out, unless the user chose one.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    return new QWebEngineView(parent);
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *parent)
    : WebBrowserControl(parent)
    , m_view(newSoftwareView(this))
{
    m_view->setObjectName(QStringLiteral("webEngineView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        ++m_loadCount;
        m_busy = true;
    });
    connect(m_view, &QWebEngineView::loadFinished, this, &WebEngineBrowser::onLoadFinished);
    configurePage();
    watchPageStatus();
}

void WebEngineBrowser::watchPageStatus()
{
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        m_status.startLoading();
        showStatus();
    });
    connect(m_view, &QWebEngineView::loadProgress, this, [this](int percent) {
        m_status.showProgress(percent);
        showStatus();
    });
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        m_status.finishLoading();
        showStatus();
    });
    connect(m_view->page(), &QWebEnginePage::linkHovered, this, [this](const QString &address) {
        m_status.hoverLink(address);
        showStatus();
    });
}

void WebEngineBrowser::showStatus()
{
    // A status tip goes up to the window that has a status bar, as a menu item's does.
    QStatusTipEvent tip(m_status.text());
    QCoreApplication::sendEvent(this, &tip);
}

WebEngineBrowser::~WebEngineBrowser()
{
    // A page answers its pending scripts as it is destroyed. It goes while
    // this object is still whole, and no answer counts as this load's.
    ++m_loadCount;
    delete m_view;
}

void WebEngineBrowser::configurePage()
{
    QWebEngineSettings *settings = m_view->settings();
    // Pop-ups only where the user asked for them with a click or a key.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);

    QWebEnginePage *page = m_view->page();
    connect(page, &QWebEnginePage::newWindowRequested, this, &WebEngineBrowser::onNewWindow);
    connect(page, &QWebEnginePage::authenticationRequired, this, &WebEngineBrowser::onAuthentication);
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this, &WebEngineBrowser::onProxyAuthentication);
    connect(page, &QWebEnginePage::certificateError, this, &WebEngineBrowser::onCertificateError);
    connect(page, &QWebEnginePage::featurePermissionRequested, this, &WebEngineBrowser::onPermission);
    watchDownloads(page->profile());
}

void WebEngineBrowser::watchDownloads(QWebEngineProfile *profile)
{
    // Downloads are announced by the profile, which all views share.
    static const char watched[] = "tarvelinDownloadsWatched";
    if (profile->property(watched).toBool())
        return;
    profile->setProperty(watched, true);
    connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest *request) {
        const QWebEngineView *view = QWebEngineView::forPage(request->page());
        auto *owner = view ? qobject_cast<WebEngineBrowser *>(view->parentWidget()) : nullptr;
        if (owner)
            owner->saveDownload(request);
        else
            request->cancel();
    });
}

QUrl WebEngineBrowser::urlFromAddress(const QString &address)
{
    return QUrl::fromUserInput(address);
}

QUrl WebEngineBrowser::homePage()
{
    return configuredPage(HomePageKey, DefaultHomePage);
}

QUrl WebEngineBrowser::searchPage()
{
    return configuredPage(SearchPageKey, DefaultSearchPage);
}

void WebEngineBrowser::navigate(const QString &address)
{
    const QUrl url = urlFromAddress(address);
    if (url.isValid())
        load(url);
}

void WebEngineBrowser::load(const QUrl &url)
{
    m_busy = true;
    m_view->load(url);
}

bool WebEngineBrowser::goBack()
{
    if (!m_view->history()->canGoBack())
        return false;
    m_busy = true;
    m_view->back();
    return true;
}

bool WebEngineBrowser::goForward()
{
    if (!m_view->history()->canGoForward())
        return false;
    m_busy = true;
    m_view->forward();
    return true;
}

void WebEngineBrowser::goHome()
{
    load(homePage());
}

void WebEngineBrowser::goSearch()
{
    load(searchPage());
}

void WebEngineBrowser::refresh()
{
    m_busy = true;
    m_view->reload();
}

void WebEngineBrowser::stop()
{
    m_view->stop();
    m_busy = false;
    const auto downloads = m_downloads;
    for (const QPointer<WebDownload> &download : downloads) {
        if (download)
            download->cancel();
    }
}

bool WebEngineBrowser::busy() const
{
    return m_busy;
}

QString WebEngineBrowser::locationName() const
{
    return m_view->title();
}

QString WebEngineBrowser::locationUrl() const
{
    return m_view->url().toString();
}

QString WebEngineBrowser::statusText() const
{
    for (const QPointer<WebDownload> &download : m_downloads) {
        if (download)
            return download->statusText();
    }
    return QString();
}

std::optional<QString> WebEngineBrowser::bodyInnerHtml()
{
    const QVariant body = evaluate(QLatin1String(BodyScript));
    if (body.typeId() != QMetaType::QString)
        return std::nullopt;
    return body.toString();
}

QStringList WebEngineBrowser::links()
{
    QStringList result;
    const QVariantList found = evaluate(QLatin1String(LinksScript)).toList();
    for (const QVariant &address : found)
        result.append(address.toString());
    return result;
}

void WebEngineBrowser::onLoadFinished(bool ok)
{
    if (!ok && !m_untrustedSite.isEmpty()) {
        const QString page = WebPageAnswers::certificateErrorPage(m_untrustedSite, m_certificateProblem);
        const QUrl site = m_untrustedSite;
        m_untrustedSite.clear();
        m_view->setHtml(page, site);
        return;
    }
    m_untrustedSite.clear();
    m_busy = false;
    emit navigateComplete2(locationUrl());
    emit downloadComplete();
    reportFrames(m_loadCount);
}

void WebEngineBrowser::reportFrames(quint64 load)
{
    QPointer<WebEngineBrowser> self(this);
    m_view->page()->runJavaScript(QLatin1String(FramesScript), QWebEngineScript::ApplicationWorld,
                                  [self, load](const QVariant &frames) {
                                      if (!self || self->m_loadCount != load)
                                          return;
                                      const QVariantList addresses = frames.toList();
                                      for (const QVariant &address : addresses) {
                                          if (!self || self->m_loadCount != load)
                                              return;
                                          emit self->navigateComplete2(address.toString());
                                      }
                                  });
}

QVariant WebEngineBrowser::evaluate(const QString &script)
{
    // The answer may come after this function gave up waiting, so it goes
    // to shared state rather than to locals.
    struct Pending
    {
        QEventLoop loop;
        QVariant answer;
        bool answered = false;
    };
    auto pending = std::make_shared<Pending>();
    std::weak_ptr<Pending> waiting = pending;
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [waiting](const QVariant &answer) {
        if (auto state = waiting.lock()) {
            state->answer = answer;
            state->answered = true;
            state->loop.quit();
        }
    });
    if (!pending->answered) {
        QTimer::singleShot(ScriptTimeoutMs, &pending->loop, &QEventLoop::quit);
        // Painting goes on; clicks and keys wait, so no command can start
        // (or close this window) in the middle of another.
        pending->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return pending->answered ? pending->answer : QVariant();
}

void WebEngineBrowser::onNewWindow(QWebEngineNewWindowRequest &request)
{
    auto *opened = qobject_cast<WebEngineBrowser *>(openWindow());
    if (!opened)
        return;
    opened->m_busy = true;
    request.openIn(opened->m_view->page());
}

void WebEngineBrowser::onAuthentication(const QUrl &url, QAuthenticator *authenticator)
{
    askForLogin(WebPageAnswers::loginPrompt(url, authenticator->realm()), authenticator);
}

void WebEngineBrowser::onProxyAuthentication(const QUrl &, QAuthenticator *authenticator, const QString &proxyHost)
{
    askForLogin(WebPageAnswers::proxyLoginPrompt(proxyHost, authenticator->realm()), authenticator);
}

void WebEngineBrowser::askForLogin(const QString &prompt, QAuthenticator *authenticator)
{
    LoginDialog dialog(prompt, this);
    if (dialog.exec() != QDialog::Accepted) {
        // An empty authenticator is the engine's sign for "cancelled".
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(dialog.userName());
    authenticator->setPassword(dialog.password());
}

void WebEngineBrowser::onCertificateError(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
    m_untrustedSite = error.url();
    m_certificateProblem = error.description();
}

void WebEngineBrowser::onPermission(const QUrl &origin, QWebEnginePage::Feature feature)
{
    QPointer<QWebEnginePage> page = m_view->page();
    bool granted = false;
    if (!WebPageAnswers::featureDescription(feature).isEmpty()) {
        QMessageBox question(QMessageBox::Question, QLatin1String(WebPageAnswers::PermissionTitle),
                             WebPageAnswers::permissionQuestion(origin, feature), QMessageBox::Yes | QMessageBox::No,
                             this);
        question.setDefaultButton(QMessageBox::No);
        question.setEscapeButton(QMessageBox::No);
        granted = question.exec() == QMessageBox::Yes;
    }
    if (page)
        page->setFeaturePermission(origin, feature,
                                   granted ? QWebEnginePage::PermissionGrantedByUser
                                           : QWebEnginePage::PermissionDeniedByUser);
}

void WebEngineBrowser::saveDownload(QWebEngineDownloadRequest *request)
{
    WebDownload *download = WebDownload::start(request, this);
    if (!download)
        return;
    m_downloads.append(download);
    connect(download, &WebDownload::progress, this, &WebEngineBrowser::reportDownloads);
    connect(download, &WebDownload::finished, this, [this, download] {
        m_downloads.removeAll(download);
        reportDownloads();
    });
    reportDownloads();
}

void WebEngineBrowser::reportDownloads()
{
    m_downloads.removeAll(nullptr);
    qint64 received = 0;
    qint64 total = 0;
    for (const QPointer<WebDownload> &download : std::as_const(m_downloads)) {
        received += download->receivedBytes();
        total += download->totalBytes();
    }
    emit progressChange(received, total);
    emit statusTextChange(statusText());
}

// The module's one entry point, looked up by name when the first page view is made.
extern "C" Q_DECL_EXPORT WebBrowserControl *tarvelinCreateWebBrowser(QWidget *parent)
{
    static_assert(std::is_same_v<decltype(&tarvelinCreateWebBrowser), WebEngineModule::CreateFunction>);
    return new WebEngineBrowser(parent);
}
