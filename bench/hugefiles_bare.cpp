// Baseline of bench_hugefiles, with Qt alone: the file read whole, and a
// text file's words put into a QTextDocument that nothing shows or lays out.
// What the time and the memory cannot go below.
//   hugefiles_bare FILE
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <cstdio>

namespace {

double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString path = QCoreApplication::arguments().value(1);
    const double before = statusMegabytes("VmRSS:");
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
    const double peak = statusMegabytes("VmHWM:") - before;
    const double megabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::printf("%s (%.1f MB), bare: %s in %.2f s, peak memory +%.0f MB (%.2fx the file)\n",
                qPrintable(QFileInfo(path).fileName()), megabytes, text ? "read and set" : "read",
                clock.elapsed() / 1000.0, peak, peak / megabytes);
    return 0;
}
