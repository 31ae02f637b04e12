#pragma once

#include "browser/BrowserMenus.h"
#include "browser/ErrorReport.h"
#include "platform/ChildMenuBar.h"
#include "platform/MailClient.h"

#include <QWidget>

#include <functional>

class AddressBar;
class BrowserToolbar;
class CommonDialog;
class FavoritesBar;
class InternetTransfer;
class PageSourceView;
class QAction;
class QComboBox;
class QMenu;
class QTimer;
class WebBrowserControl;
struct SearchEngine;

// The full web browser: a page view with toolbar, address bar, links or
// favourites strip and its own menus, inside the main window. A toolbar
// button first shows that the browser is at work, then runs its command;
// most menu items run the same command as their button.
class frmWebBrowser : public QWidget, public ChildMenuBar
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Orvane Internet Searcher";
    static constexpr auto BusyCaption = "Conectando...";
    static constexpr auto ApplicationTitle = "Tarvelin";
    static constexpr int TimerIntervalMs = 500;
    static constexpr int ProgressWorking = 90;

    // Where a new window starts: the home page, or nothing, for a window
    // whose page another browser window hands over.
    enum class Start { Home, Blank };

    explicit frmWebBrowser(QWidget *parent = nullptr);

    // The steps run once the window is shown.
    void load(Start start = Start::Home);

    void goToAddress(const QString &address);
    void enableBrowserCommands(bool enabled);
    void restoreBrowserView();
    void errMsgProc(const QString &mMsg, const Failure &failure);

    QList<QMenu *> menuBarMenus() const override { return m_menuItems.menus; }

    QString favoritesPath() const;
    bool lastAddressWasNew() const { return m_lastAddressWasNew; }
    bool isSourceView() const;
    WebBrowserControl *ctlWebBrowser() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void createControls();
    void createToolbar();
    void createAddressBar();
    void createViews();
    void createMenus();
    void connectToolbar();
    void connectMenus();
    void addBrowserKeys();
    // The button and the menu items run command after the steps every toolbar command takes.
    void connectCommand(std::initializer_list<QAction *> actions, const std::function<void()> &command);
    void startWorking();

    void layoutBars();
    void resizeLayout();

    void addressCommand();
    void onNavigateComplete();
    void onDownloadComplete();
    void onTimer();
    void showCaption();
    void showDownloadProgress(qint64 received, qint64 total);
    void stopCommand();
    void toggleToolbar();
    void showLinksBar(bool show);
    void closeWindow();
    void onActivated();
    void showMessage(const QString &text);
    void listLinks();

    // Files, search engines, mail and colour
    void openHtmlFile();
    void searchWith(const SearchEngine &engine);
    void openMailFolder(MailClient::Folder folder);
    void changeBackgroundColor();

    bool m_lastAddressWasNew = false;
    CommonDialog *m_cmdOpen;
    InternetTransfer *m_ctlInet;
    WebBrowserControl *m_ctlWebBrowser;
    QTimer *m_timer1;
    AddressBar *m_picAddressContainer;
    QComboBox *m_cboAddress;
    FavoritesBar *m_favorites;
    PageSourceView *m_source;
    BrowserToolbar *m_webToolbar;
    BrowserMenus m_menuItems;
};
