// Start-up time: from process start to Tarvelin's main window shown and idle.
// startup.sh launches it in turn with the separate bare program
// (startup_bare.cpp) and compares both. The launcher passes its
// CLOCK_MONOTONIC time of launch in nanoseconds as the only argument.
#include "app/Main.h"

#include <QApplication>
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
