// The baseline for bench_idlepage: a separate program with a line edit that
// holds the focus above a QWebEngineView showing the same quiet page.
#include "IdleCpu.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    QTemporaryDir folder;
    const QString page = IdleCpu::writeQuietPage(folder.path());

    QMainWindow window;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *address = new QLineEdit(QUrl::fromLocalFile(page).toString());
    auto *view = new QWebEngineView;
    layout->addWidget(address);
    layout->addWidget(view);
    window.setCentralWidget(central);
    window.showMaximized();
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(QUrl::fromLocalFile(page));
    if (!loaded.wait(60000)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    window.activateWindow();
    address->setFocus();
    IdleCpu::measure("settling", 3);
    IdleCpu::measure("bare QWebEngineView, page open", seconds);
    return 0;
}
