#include "app/Main.h"

#include "app/frmMain.h"
#include "app/frmSplash.h"

#include <QApplication>
#include <QIcon>

void Main()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelin"));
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
