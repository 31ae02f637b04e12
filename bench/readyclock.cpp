// Times a program's start from outside its code: loaded into any Qt program
// as a generic plugin (QT_QPA_GENERIC_PLUGINS=readyclock), it prints the
// milliseconds from the launch (TARVELIN_LAUNCH_NS, CLOCK_MONOTONIC) to the
// first idle moment after a main window has painted, the processor time the
// process used until then and its resident memory then, and ends the program. So the real executable, through its own main(),
// and the bare baseline are measured alike.
#include "ProcessStatus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {

long long nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

class ReadyWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->inherits("QMainWindow")) {
            m_painted = true;
            QTimer::singleShot(0, this, &ReadyWatch::report);
        }
        return false;
    }

private:
    void report()
    {
        const long long launched = qgetenv("TARVELIN_LAUNCH_NS").toLongLong();
        const double elapsedMs = (nanoseconds(CLOCK_MONOTONIC) - launched) / 1e6;
        const double processorMs = nanoseconds(CLOCK_PROCESS_CPUTIME_ID) / 1e6;
        std::printf("%.3f %ld %.3f\n", elapsedMs, ProcessStatus::kilobytes("VmRSS:"), processorMs);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool m_painted = false;
};

} // namespace

class ReadyClockPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "readyclock.json")

public:
    QObject *create(const QString &, const QString &) override
    {
        auto *watch = new ReadyWatch;
        QCoreApplication::instance()->installEventFilter(watch);
        return watch;
    }
};

#include "readyclock.moc"
