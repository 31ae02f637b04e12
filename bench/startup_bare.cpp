// The baseline for start-up: a separate program that links only QtWidgets and
// shows a maximized main window with a menu bar, so it pays none of Tarvelin's
// library loading, fonts or settings. startup.sh times it, as it times
// Tarvelin, with the readyclock plugin.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    for (const char *title : {"&Archivo", "&Edición", "&Ver", "Ve&ntana", "A&yuda"})
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Elemento"));
    window.showMaximized();
    return app.exec();
}
