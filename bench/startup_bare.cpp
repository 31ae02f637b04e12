// The baseline for start-up: a separate program that links only QtWidgets and
// shows a maximized main window with a menu bar, so it pays none of Tarvelin's
// library loading, fonts or settings.
#include "LaunchClock.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    const long long launched = LaunchClock::launchTime(argc, argv);
    if (launched < 0)
        return 2;
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char *title : {"&Archivo", "&Edición", "&Ver", "Ve&ntana", "A&yuda"})
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Elemento"));
    window.showMaximized();
    LaunchClock::reportAtFirstIdle(launched);
    return app.exec();
}
