#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

// The page view of the web browser and the preview browser. Places are set
// by the owning window; addresses and titles are those of the current page.
class WebBrowserControl : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Starts loading and returns at once; takes an address or a local path.
    virtual void navigate(const QString &address) = 0;
    // false when there is no page to go to.
    virtual bool goBack() = 0;
    virtual bool goForward() = 0;
    virtual void goHome() = 0;
    virtual void goSearch() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;

    virtual bool busy() const = 0;
    virtual QString locationName() const = 0;
    virtual QString locationUrl() const = 0;

    // The markup inside the current document's body; nothing when there is none.
    virtual std::optional<QString> bodyInnerHtml() = 0;
    // Target addresses of the current document's links, in document order.
    virtual QStringList links() = 0;

signals:
    void downloadComplete();
    void navigateComplete2(const QString &address);
};
