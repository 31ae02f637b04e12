#pragma once

// Memory figures of this process from the kernel's own count in
// /proc/self/status, shared by the benchmarks and their baselines alike.
#include <QByteArray>
#include <QFile>
#include <QList>

namespace ProcessStatus {

// A line's figure in kilobytes ("VmRSS:" now, "VmHWM:" the peak), or -1.
inline long kilobytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted(key);
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields.first() == wanted)
            return fields.at(1).toLong();
    }
    return -1;
}

// The same in megabytes, 0 when unknown.
inline double megabytes(const char *key)
{
    const long figure = kilobytes(key);
    return figure < 0 ? 0 : figure / 1024.0;
}

} // namespace ProcessStatus
