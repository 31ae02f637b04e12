#pragma once

// The start-up benchmarks' clock: the launcher passes its CLOCK_MONOTONIC time
// of launch in nanoseconds, and each program prints the milliseconds from then
// to its first idle tick. Plain C and Qt Core only, so the bare baseline pays
// nothing of ours.
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace LaunchClock {

inline long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The launch time from the command line, or -1 with a usage message.
inline long long launchTime(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LAUNCH_NS\n", argv[0]);
        return -1;
    }
    return std::atoll(argv[1]);
}

// The first zero timer runs once the event queue holds nothing else: the
// window has been shown and painted.
inline void reportAtFirstIdle(long long launched)
{
    QTimer::singleShot(0, [launched] {
        std::printf("%.3f\n", (monotonicNanoseconds() - launched) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace LaunchClock
