#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QTimer;
class QToolBar;
class WebBrowserControl;

// The preview browser: a plain browser window with a toolbar, an address box
// listing the addresses visited here (newest first), and a caption that
// shows "Working..." while a page loads and the page title afterwards.
class frmBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Navegador de Internet";
    static constexpr auto WorkingCaption = "Working...";

    // Takes ownership of the page view; none makes the desktop's own.
    explicit frmBrowser(WebBrowserControl *view = nullptr, QWidget *parent = nullptr);

    // Runs once after the window is made: lays it out and goes to the
    // starting address, if a caller set one.
    void load();

    QString startingAddress() const { return m_startingAddress; }
    void setStartingAddress(const QString &address) { m_startingAddress = address; }
    bool listUpdating() const { return m_listUpdating; }

    WebBrowserControl *brwWebBrowser() const { return m_brwWebBrowser; }

    // A toolbar button, by its key.
    void buttonClick(const QString &key);
    void openOutlookFolder(const QString &folderName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createToolBar();
    void createAddressBox();
    void layoutControls();
    void addressClick();
    void timerTick();
    void showPageTitle();
    void navigateComplete();
    void startBusyTimer();

    QTimer *m_timTimer;
    QToolBar *m_tbToolBar = nullptr;
    QWidget *m_picAddress = nullptr;
    QComboBox *m_cboAddress = nullptr;
    QLabel *m_lblAddress = nullptr;
    WebBrowserControl *m_brwWebBrowser;
    QString m_startingAddress;
    bool m_listUpdating = false;
};
