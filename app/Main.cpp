#include "app/Main.h"

#include "app/frmMain.h"
#include "app/frmSplash.h"

#include <QApplication>
#include <QIcon>

void Main()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvelin.Tarvelin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tarvelin-32.png")));

    auto *splash = new frmSplash;
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    auto *mainWindow = new frmMain;
    mainWindow->load();

    splash->close();
    delete splash;

    mainWindow->showMaximized();
}
