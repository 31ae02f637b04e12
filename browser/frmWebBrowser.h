#pragma once

#include "platform/ChildMenuBar.h"
#include "browser/ErrorReport.h"

#include <QWidget>

class CommonDialog;
class NetworkTransfer;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;
class RichTextBox;
class WebBrowserControl;
class WebEngineBrowser;

// The full web browser: a page view with toolbar, address bar, links or
// favourites strip and its own menus, inside the main window. Toolbar
// buttons and most menu items go through dispatch() with a button key.
class frmWebBrowser : public QWidget, public ChildMenuBar
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Orvane Internet Searcher";
    static constexpr auto BusyCaption = "Conectando...";
    static constexpr auto ApplicationTitle = "Tarvelin";
    static constexpr int TimerIntervalMs = 500;
    static constexpr int ProgressWorking = 90;
    static constexpr int MaxListedLinks = 101;
    // The number a failed print reports.
    static constexpr int PrinterErrorNumber = 482;

    // Where a new window starts: the home page, or nothing, for a window
    // whose page another browser window hands over.
    enum class Start { Home, Blank };

    explicit frmWebBrowser(QWidget *parent = nullptr);

    // The steps run once the window is shown.
    void load(Start start = Start::Home);

    void dispatch(const QString &key);
    void goToAddress(const QString &address);
    void enableBrowserCommands(bool enabled);
    void restoreBrowserView();
    void errMsgProc(const QString &mMsg, const Failure &failure);

    QList<QMenu *> menuBarMenus() const override { return m_menus; }

    QString favoritesPath() const { return m_favoritesPath; }
    bool lastAddressWasNew() const { return m_lastAddressWasNew; }
    bool isSourceView() const;
    WebBrowserControl *ctlWebBrowser() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createToolbar();
    void createAddressBar();
    void createFavouritesStrip();
    void createMenus();
    QAction *item(const char *name) const;
    QAction *historyItem(int index) const;
    void connectMenus();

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

    // Address history
    void readRecentUrls();
    void chooseRecentUrl(int index);

    // Page source and links
    void showCurrentHtml();
    void listLinks();
    void showLinkHtml();
    void showSourceText(const QString &text);
    void printHtml();
    void saveHtml();
    void openHtmlFile();

    // Favourites
    void loadFavorites();
    QStringList favoriteEntries() const;
    void addFavorite();
    void deleteFavorite();
    void selectFavorite();
    void exitFavoritesList();
    void favoriteButtonClicked(const char *name);

    // Search engines, mail and colour
    void searchWith(const QString &itemName);
    void openMailFolder(const QString &folder);
    void changeBackgroundColor();

    QString m_favoritesPath;
    bool m_lastAddressWasNew = false;
    CommonDialog *m_cmdOpen;
    NetworkTransfer *m_ctlInet;
    RichTextBox *m_text1;
    WebEngineBrowser *m_ctlWebBrowser;
    QTimer *m_timer1;
    QWidget *m_picAddressContainer;
    QComboBox *m_cboAddress;
    QWidget *m_picFavouritesListContainer;
    QWidget *m_picLinksListContainer;
    QComboBox *m_cboLinksList;
    QComboBox *m_cboFavoritesList;
    QToolBar *m_webToolbar;
    QProgressBar *m_tbrProgress;
    QLabel *m_picAnimation;
    QList<QMenu *> m_menus;
};
