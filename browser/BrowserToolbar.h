#pragma once

#include <QToolBar>

class QLabel;
class QProgressBar;

// The browser window's toolbar: its buttons, named by their keys, the
// download progress and the animation picture, which restores the browser
// view when clicked. The buttons that act on the page and those that act on
// its source are enabled by turns. The window connects the buttons.
class BrowserToolbar : public QToolBar
{
    Q_OBJECT

public:
    explicit BrowserToolbar(QWidget *parent);

    void setProgress(int percent);
    // The page's buttons enabled, the source's print and save the other way round.
    void enablePageButtons(bool enabled);

    QAction *backButton() const { return m_back; }
    QAction *forwardButton() const { return m_forward; }
    QAction *stopButton() const { return m_stop; }
    QAction *refreshButton() const { return m_refresh; }
    QAction *homeButton() const { return m_home; }
    QAction *searchButton() const { return m_search; }
    QAction *favoritesListButton() const { return m_favoritesList; }
    QAction *printDesktopButton() const { return m_printDesktop; }
    QAction *captureDesktopButton() const { return m_captureDesktop; }
    QAction *inboxButton() const { return m_inbox; }
    QAction *outboxButton() const { return m_outbox; }
    QAction *contactsButton() const { return m_contacts; }
    QAction *displayCurrentHtmlButton() const { return m_displayCurrentHtml; }
    QAction *listLinksButton() const { return m_listLinks; }
    QAction *displayLinkHtmlButton() const { return m_displayLinkHtml; }
    QAction *printHtmlButton() const { return m_printHtml; }
    QAction *saveHtmlButton() const { return m_saveHtml; }
    QAction *restoreWebBrowserButton() const { return m_restoreWebBrowser; }

signals:
    void animationClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addButtons();
    QAction *addButton(const char *key, const char *tooltip);
    void addProgressAndAnimation();
    // Enabled in browser view only; the print and save buttons the other way round.
    QList<QAction *> browserViewButtons() const;
    QList<QAction *> sourceViewButtons() const;

    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_home = nullptr;
    QAction *m_search = nullptr;
    QAction *m_favoritesList = nullptr;
    QAction *m_printDesktop = nullptr;
    QAction *m_captureDesktop = nullptr;
    QAction *m_inbox = nullptr;
    QAction *m_outbox = nullptr;
    QAction *m_contacts = nullptr;
    QAction *m_displayCurrentHtml = nullptr;
    QAction *m_listLinks = nullptr;
    QAction *m_displayLinkHtml = nullptr;
    QAction *m_printHtml = nullptr;
    QAction *m_saveHtml = nullptr;
    QAction *m_restoreWebBrowser = nullptr;

    QProgressBar *m_tbrProgress = nullptr;
    QLabel *m_picAnimation = nullptr;
};
