// Baseline of bench_hugefiles, with Qt alone: the file read whole, and a
// text file's words put into a QTextDocument that nothing shows or lays out.
// What the time and the memory cannot go below.
//   hugefiles_bare FILE
// For saving: as many bytes as the saved file holds, made in memory, then
// written through QSaveFile (which syncs the file before it renames it).
//   hugefiles_bare --write PATH BYTES
#include "ProcessStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QElapsedTimer>
#include <QTextDocument>

#include <cstdio>

namespace {

int write(const QString &path, qint64 bytes)
{
    const double before = ProcessStatus::megabytes("VmRSS:");
    const QByteArray line = QByteArray("{\\b negrita} y texto normal.").repeated(8) + "\\par\n";
    QByteArray content;
    content.reserve(bytes + line.size());
    while (content.size() < bytes)
        content += line;
    content.truncate(bytes);
    QElapsedTimer clock;
    clock.start();
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (qsizetype at = 0; written && at < content.size(); at += 1024 * 1024)
        written = file.write(content.constData() + at, qMin<qsizetype>(1024 * 1024, content.size() - at)) >= 0;
    written = written && file.commit();
    const double peak = ProcessStatus::megabytes("VmHWM:") - before;
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    std::printf("bare: %.1f MB written through QSaveFile in %.2f s%s, peak memory +%.0f MB (%.2fx the file)\n",
                megabytes, clock.elapsed() / 1000.0, written ? "" : " (failed)", peak, peak / megabytes);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--write"))
        return write(arguments.value(2), arguments.value(3).toLongLong());
    const QString path = arguments.value(1);
    const double before = ProcessStatus::megabytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray data = file.readAll();
    QTextDocument document;
    const bool text = !data.trimmed().startsWith("{\\rtf");
    if (text) {
        document.setUndoRedoEnabled(false);
        QString words = QString::fromUtf8(data);
        data.clear();
        document.setPlainText(words);
    }
    const double peak = ProcessStatus::megabytes("VmHWM:") - before;
    const double megabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::printf("%s (%.1f MB), bare: %s in %.2f s, peak memory +%.0f MB (%.2fx the file)\n",
                qPrintable(QFileInfo(path).fileName()), megabytes, text ? "read and set" : "read",
                clock.elapsed() / 1000.0, peak, peak / megabytes);
    return 0;
}
