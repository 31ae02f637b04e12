#pragma once

// Idle cost of a program with a page open: the CPU time that the process and
// the web engine's processes below it spend while nothing changes on screen,
// as a share of one core. Shared by bench_idlepage and its baseline.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

namespace IdleCpu {

struct Ticks
{
    long long own = 0;
    long long all = 0;
    int processes = 0;
};

// utime + stime of every process, by process id, with its parent.
inline Ticks sample()
{
    QHash<int, int> parents;
    QHash<int, long long> ticks;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command name, which may hold spaces.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        parents.insert(pid, fields.at(1).toInt());
        ticks.insert(pid, fields.at(11).toLongLong() + fields.at(12).toLongLong());
    }
    const int self = int(getpid());
    Ticks result;
    result.own = ticks.value(self);
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
        int pid = it.key();
        while (pid > 1 && pid != self)
            pid = parents.value(pid, 0);
        if (pid == self) {
            result.all += it.value();
            ++result.processes;
        }
    }
    return result;
}

// Lets events run for seconds, then prints the CPU shares used meanwhile.
inline void measure(const char *name, int seconds)
{
    const Ticks before = sample();
    QElapsedTimer clock;
    clock.start();
    QEventLoop idle;
    QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const Ticks after = sample();
    const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
    const double elapsed = clock.elapsed() / 1000.0;
    std::printf("%s: own process %.2f %% of a core, with the web engine's %d processes %.2f %% (over %.0f s)\n",
                name, 100.0 * (after.own - before.own) / ticksPerSecond / elapsed, after.processes - 1,
                100.0 * (after.all - before.all) / ticksPerSecond / elapsed, elapsed);
    std::fflush(stdout);
}

// A page that shows text and then does nothing.
inline QString writeQuietPage(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("quiet.html"));
    QFile page(path);
    if (page.open(QIODevice::WriteOnly)) {
        page.write("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Quieta</title></head><body>");
        for (int i = 0; i < 40; ++i)
            page.write("<p>Una p\xc3\xa1gina que no cambia: nada se mueve, nada parpadea.</p>");
        page.write("</body></html>");
    }
    return path;
}

} // namespace IdleCpu
