#pragma once

#include <QString>

class InternetTransfer;
class QObject;
class QWidget;
class WebBrowserControl;

// Makes the page views of the web browser and the preview. Qt WebEngine takes
// longer to load than all the rest of the program, and most sessions never
// browse, so it lives in a module of its own that is loaded the first time a
// page view is made, not at every start.
class WebEngineModule
{
public:
    // A page view from the module beside this library. When the module cannot
    // be loaded the view says why and shows no page, so the window that holds
    // it still opens.
    static WebBrowserControl *createBrowser(QWidget *parent = nullptr);
    static WebBrowserControl *createBrowser(const QString &modulePath, QWidget *parent);
    // The browser's internet transfer control, from the same module. When
    // the module cannot be loaded every transfer fails.
    static InternetTransfer *createTransfer(QObject *parent = nullptr);
    static InternetTransfer *createTransfer(const QString &modulePath, QObject *parent);
    static QString modulePath();

    // What keeps the web engine from starting, known before it is loaded:
    // Chromium ends the whole process when it meets it.
    struct StartConditions
    {
        bool runningAsRoot = false;
        // QTWEBENGINE_DISABLE_SANDBOX or --no-sandbox; the program never sets them itself.
        bool sandboxDisabled = false;
    };
    static StartConditions currentConditions();
    // Why the web engine cannot start under these conditions, in the user's
    // words; empty when it can.
    static QString startBlocker(const StartConditions &conditions);

    // What the module exports; it makes a page view under parent.
    static constexpr auto CreateFunctionName = "tarvelinCreateWebBrowser";
    using CreateFunction = WebBrowserControl *(*)(QWidget *parent);
    // And an internet transfer control under parent.
    static constexpr auto CreateTransferFunctionName = "tarvelinCreateTransfer";
    using CreateTransferFunction = InternetTransfer *(*)(QObject *parent);
};
