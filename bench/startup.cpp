// Start-up time: from process start to Tarvelin's main window shown and idle.
// startup.sh launches it in turn with the separate bare program
// (startup_bare.cpp) and compares both.
#include "LaunchClock.h"
#include "app/Main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const long long launched = LaunchClock::launchTime(argc, argv);
    if (launched < 0)
        return 2;
    setApplicationAttributes();
    QApplication app(argc, argv);
    Main();
    LaunchClock::reportAtFirstIdle(launched);
    return app.exec();
}
