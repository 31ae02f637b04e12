#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The page view of the web browser and the preview browser. Places are set
// by the owning window; addresses and titles are those of the current page.
class WebBrowserControl : public QWidget
{
    Q_OBJECT

public:
    // Opens the window in which a page's new window is shown and returns
    // its page view; nullptr refuses the new window.
    using WindowOpener = std::function<WebBrowserControl *()>;

    using QWidget::QWidget;

    // Starts loading and returns at once; takes an address or a local path.
    virtual void navigate(const QString &address) = 0;
    // false when there is no page to go to.
    virtual bool goBack() = 0;
    virtual bool goForward() = 0;
    virtual void goHome() = 0;
    virtual void goSearch() = 0;
    virtual void refresh() = 0;
    // Also cancels the downloads that pages of this view started.
    virtual void stop() = 0;

    virtual bool busy() const = 0;
    virtual QString locationName() const = 0;
    virtual QString locationUrl() const = 0;
    // What the view does besides loading a page, such as a download; empty when nothing.
    virtual QString statusText() const { return QString(); }

    // The markup inside the current document's body; nothing when there is none.
    virtual std::optional<QString> bodyInnerHtml() = 0;
    // Target addresses of the current document's links, in document order.
    virtual QStringList links() = 0;

    void setWindowOpener(WindowOpener opener) { m_windowOpener = std::move(opener); }

signals:
    void downloadComplete();
    void navigateComplete2(const QString &address);
    // Progress of a download; both 0 when none runs any more.
    void progressChange(qint64 progress, qint64 progressMax);
    void statusTextChange(const QString &text);

protected:
    WebBrowserControl *openWindow() const { return m_windowOpener ? m_windowOpener() : nullptr; }

private:
    WindowOpener m_windowOpener;
};
