#include "app/Main.h"

#include "app/WorkRecovery.h"
#include "app/frmMain.h"
#include "app/frmSplash.h"
#include "platform/DeferredIconStyle.h"
#include "platform/FontFamilies.h"
#include "platform/PngResource.h"
#include "platform/QtTranslations.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>

namespace {

// Longest wait for the window system to put the splash on screen.
constexpr int SplashExposeTimeoutMs = 2000;

// A new window is on screen only after a round trip to the window system
// (and its window manager); a paint before that draws nothing, so the splash
// would stay blank for as long as the main window loads. The expose that
// puts it on screen paints it, once.
void showPainted(QWidget *window)
{
    window->show();
    QTimer wake;
    wake.start(10);
    const QDeadlineTimer deadline(SplashExposeTimeoutMs);
    while (!window->windowHandle()->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

void setApplicationAttributes()
{
    // Nothing has to be set this early now: page views draw in software and
    // share no OpenGL context with the windows, so no context is made, and no
    // OpenGL driver loaded, while the QApplication is built. Every host still
    // calls this first, so that a setting that must come before the
    // QApplication reaches all of them.
}

frmMain *Main()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvelin.Tarvelin"));
    QApplication::setWindowIcon(PngResource::icon(QStringLiteral(":/icons/tarvelin-32.png")));
    DeferredIconStyle::install();
    QtTranslations::install();
    FontFamilies::substituteClassicNames();

    auto *splash = new frmSplash;
    showPainted(splash);

    auto *mainWindow = new frmMain;
    mainWindow->load();

    splash->close();
    delete splash;

    mainWindow->showMaximized();

    // Unsaved work is kept against a crash; what an earlier crash left is offered back.
    auto *recovery = new WorkRecovery(mainWindow);
    recovery->offerOrphans();

    // The desktop session is ending: unsaved work is saved or given up now,
    // or the user cancels the logout.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, mainWindow, [mainWindow](QSessionManager &manager) {
        if (manager.allowsInteraction() && !mainWindow->maybeSaveAll())
            manager.cancel();
        manager.release();
    });
    return mainWindow;
}
