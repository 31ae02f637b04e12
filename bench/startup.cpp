// Start-up time: from process start to the main window shown and idle.
// Run as "bench_startup tarvelin" or "bench_startup bare"; run.sh starts it
// many times and compares both. The launcher passes its CLOCK_MONOTONIC time
// of launch in nanoseconds as the second argument.
#include "app/Main.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

static long long monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s tarvelin|bare LAUNCH_NS\n", argv[0]);
        return 2;
    }
    const bool bare = qstrcmp(argv[1], "bare") == 0;
    const long long launched = std::atoll(argv[2]);

    QApplication app(argc, argv);
    QMainWindow window;
    if (bare)
        window.showMaximized();
    else
        Main();

    // The first zero timer runs once the event queue holds nothing else:
    // the window has been shown and painted.
    QTimer::singleShot(0, [&] {
        std::printf("%.3f\n", (monotonicNanoseconds() - launched) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
