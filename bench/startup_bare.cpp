// The baseline for start-up: a separate program that links only QtWidgets and
// shows a maximized main window with a menu bar, so it pays none of Tarvelin's
// library loading, fonts or settings. Prints the milliseconds from launch to
// the first idle tick; the launcher passes its CLOCK_MONOTONIC launch time in
// nanoseconds as the only argument.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

static long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LAUNCH_NS\n", argv[0]);
        return 2;
    }
    const long long launched = std::atoll(argv[1]);

    QApplication app(argc, argv);
    QMainWindow window;
    for (const char *title : { "&Archivo", "&Edición", "&Ver", "Ve&ntana", "A&yuda" })
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Elemento"));
    window.showMaximized();

    QTimer::singleShot(0, [&] {
        std::printf("%.3f\n", (monotonicNanoseconds() - launched) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
