#pragma once

#include "platform/WebBrowserControl.h"
#include "webengine/PageStatus.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;
class QWebEngineCertificateError;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class WebDownload;

// The page view over Qt WebEngine. The first instance starts the WebEngine
// processes, so nothing creates one before a browser window opens.
//
// navigateComplete2 comes once for the page when it has loaded and then once
// for every frame inside it; downloadComplete follows the page's own
// navigateComplete2, also when the load failed or was stopped.
//
// What a page asks of its browser is answered here, for every window that
// holds one: new windows go to the window opener, files to a save dialog,
// logins and permissions to the user; a site with an untrusted certificate
// is replaced by a page that says why. The link under the pointer and the
// progress of a load go to the status bar as status tips.
class WebEngineBrowser : public WebBrowserControl
{
    Q_OBJECT

public:
    static constexpr auto SettingsApplication = "Tarvelin";
    static constexpr auto SettingsSection = "Web Browser";
    static constexpr auto HomePageKey = "HomePage";
    static constexpr auto SearchPageKey = "SearchPage";
    static constexpr auto DefaultHomePage = "qrc:/browser/start.html";
    static constexpr auto DefaultSearchPage = "qrc:/browser/search.html";
    // Longest wait for the page to answer a question about its document.
    static constexpr int ScriptTimeoutMs = 5000;

    explicit WebEngineBrowser(QWidget *parent = nullptr);
    ~WebEngineBrowser() override;

    void navigate(const QString &address) override;
    bool goBack() override;
    bool goForward() override;
    void goHome() override;
    void goSearch() override;
    void refresh() override;
    void stop() override;

    bool busy() const override;
    QString locationName() const override;
    QString locationUrl() const override;
    QString statusText() const override;

    std::optional<QString> bodyInnerHtml() override;
    QStringList links() override;

    QWebEngineView *view() const { return m_view; }

    // An address as typed in an address bar, or a local path, as a URL.
    static QUrl urlFromAddress(const QString &address);
    // The configured home and search pages, or the pages shipped with the program.
    static QUrl homePage();
    static QUrl searchPage();

private:
    void load(const QUrl &url);
    void configurePage();
    void watchPageStatus();
    void showStatus();
    void onLoadFinished(bool ok);
    void onNewWindow(QWebEngineNewWindowRequest &request);
    void onAuthentication(const QUrl &url, QAuthenticator *authenticator);
    void onProxyAuthentication(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost);
    void askForLogin(const QString &prompt, QAuthenticator *authenticator);
    void onCertificateError(const QWebEngineCertificateError &error);
    void onPermission(const QUrl &origin, QWebEnginePage::Feature feature);
    static void watchDownloads(QWebEngineProfile *profile);
    void saveDownload(QWebEngineDownloadRequest *request);
    void reportDownloads();
    void reportFrames(quint64 load);
    // Runs a script on the current document and waits for its answer while
    // the window keeps painting; an invalid value on timeout.
    QVariant evaluate(const QString &script);

    QWebEngineView *m_view;
    // Counts loads, so that an answer about an older document is dropped.
    quint64 m_loadCount = 0;
    // Set when a navigation is asked for: the engine reports its load as
    // started only later, and a caption timer must not see "idle" meanwhile.
    bool m_busy = false;
    PageStatus m_status;
    QList<QPointer<WebDownload>> m_downloads;
    // The site whose certificate failed during the current load, and why.
    QUrl m_untrustedSite;
    QString m_certificateProblem;
};
