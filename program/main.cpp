#include "app/ArgumentOpener.h"
#include "app/Main.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // Files named while the program already runs open there; this start ends unseen.
    if (ArgumentOpener::handOverToRunningProgram(arguments))
        return 0;
    frmMain *mainWindow = Main();
    ArgumentOpener::takeLaterStarts(mainWindow);
    ArgumentOpener::open(mainWindow, arguments, QDir::currentPath());
    return app.exec();
}
