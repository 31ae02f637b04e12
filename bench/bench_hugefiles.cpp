// Opening a huge document in the rich-text control, as the document window
// does from DocumentFileCommands::BackgroundLoadBytes on: how long the event
// loop ever stalls, how long the open takes, how much memory it holds, and
// how soon a cancel takes effect. One file per run, so that the peak memory
// is that file's:
//   bench_hugefiles --make-text|--make-rtf PATH MEGABYTES [SENTENCES]
// SENTENCES (1) per line or paragraph: about 25 characters each.
//   bench_hugefiles FILE [--cancel-reading | --cancel-layout | --at-once |
//                         --save COPY [--cancel-at PERCENT]]
// --at-once loads the file as smaller files are, in one go on the window's
// thread, and prints how long that held the window. --save then changes the
// loaded document and saves it to COPY in its own format (RTF, or text as it
// was read), as a document window does, and prints the same measures for the
// save; --cancel-at sends Esc once the save has come PERCENT far (RTF is
// written up to 80 %, the file after that) and prints how soon the save
// ended and whether COPY kept its old content.
// Run it on a display (see README.md); hugefiles_bare is the baseline.
#include "platform/RichTextBox.h"
#include "tests/support/BigFiles.h"
#include "ProcessStatus.h"
#include "TypingStall.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// How long after a cancel the process still works: until a 100 ms window
// in which it used less than 5 ms of processor time.
void measureWindDown(QElapsedTimer *since)
{
    auto *sampler = new QTimer;
    auto lastCpu = std::make_shared<double>(cpuSeconds());
    auto quietSince = std::make_shared<qint64>(since->elapsed());
    QObject::connect(sampler, &QTimer::timeout, [=] {
        const double cpu = cpuSeconds();
        const qint64 now = since->elapsed();
        if (cpu - *lastCpu > 0.005) {
            *lastCpu = cpu;
            *quietSince = now;
            return;
        }
        if (now - *quietSince >= 100) {
            std::printf("worker stopped within %lld ms of the cancel\n", static_cast<long long>(*quietSince));
            sampler->deleteLater();
            QCoreApplication::quit();
        }
    });
    sampler->start(100);
}

// Makes VmHWM start again from the memory held now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves the loaded document, changed by one character, to copy; with
// cancelAtPercent >= 0 Esc goes to the control once the save is that far.
void measureSave(RichTextBox &box, const QString &copy, int cancelAtPercent)
{
    QTextCursor(box.document()).insertText(QStringLiteral("x"));
    const QByteArray old("contenido anterior");
    QFile previous(copy);
    if (!previous.open(QIODevice::WriteOnly) || previous.write(old) != old.size())
        std::printf("could not write %s\n", qPrintable(copy));
    previous.close();
    const double fileMegabytes = double(QFileInfo(copy).size()) / (1024.0 * 1024.0);
    resetPeakMemory();
    const double before = ProcessStatus::megabytes("VmRSS:");
    TypingStall::StallMeter meter;
    QElapsedTimer clock;
    qint64 escapeAt = -1;
    int percentAtEscape = 0;
    if (cancelAtPercent >= 0) {
        QObject::connect(&box, &RichTextBox::saveProgressChanged, &box, [&](int percent) {
            if (escapeAt >= 0 || percent < cancelAtPercent)
                return;
            percentAtEscape = percent;
            QCoreApplication::postEvent(&box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            escapeAt = clock.elapsed();
        });
    }
    clock.start();
    const bool saved = box.fileFormat() == RichTextBox::TextFormat ? box.savePlainText(copy) : box.saveFile(copy);
    const qint64 elapsed = clock.elapsed();
    const double savedMegabytes = double(QFileInfo(copy).size()) / (1024.0 * 1024.0);
    const double peak = ProcessStatus::megabytes("VmHWM:") - before;
    if (escapeAt >= 0 && !saved) {
        std::printf("save cancelled at %d%%, %lld ms after the Esc key was sent; old content %s\n", percentAtEscape,
                    static_cast<long long>(elapsed - escapeAt), contentOf(copy) == old ? "kept" : "LOST");
        TypingStall::report("event loop while saving", meter);
        clock.restart();
        measureWindDown(&clock);
        QEventLoop windDown;
        windDown.exec();
        return;
    }
    std::printf("saved as %s (%.1f MB) in %.2f s%s, peak memory +%.0f MB (%.2fx the file)\n",
                box.fileFormat() == RichTextBox::TextFormat ? "text" : "RTF", savedMegabytes,
                double(elapsed) / 1000.0, saved ? "" : qPrintable(QStringLiteral(" (failed: %1)").arg(box.fileError())),
                peak, peak / qMax(fileMegabytes, savedMegabytes));
    TypingStall::report("event loop while saving", meter);
}

int make(const QStringList &arguments)
{
    const qint64 bytes = qint64(arguments.value(3).toDouble() * 1024 * 1024);
    const bool rtf = arguments.value(1) == QLatin1String("--make-rtf");
    const int sentences = qMax(1, arguments.value(4).toInt());
    const bool written = rtf ? BigFiles::writeRtf(arguments.value(2), bytes, sentences)
                             : BigFiles::writeText(arguments.value(2), bytes, sentences);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1).startsWith(QLatin1String("--make-")))
        return make(arguments);
    const QString path = arguments.value(1);
    const bool cancelReading = arguments.contains(QLatin1String("--cancel-reading"));
    const bool cancelLayout = arguments.contains(QLatin1String("--cancel-layout"));
    const double fileMegabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    // As a document window has it.
    RichTextBox box;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    box.document()->setDefaultFont(font);
    box.resize(1000, 700);
    box.setRightMargin(14000);
    box.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents();

    const double memoryBefore = ProcessStatus::megabytes("VmRSS:");
    if (arguments.contains(QLatin1String("--at-once"))) {
        QElapsedTimer held;
        held.start();
        const bool loaded = box.loadFile(path);
        std::printf("%s (%.2f MB): loaded at once in %lld ms%s\n", qPrintable(QFileInfo(path).fileName()),
                    fileMegabytes, static_cast<long long>(held.elapsed()), loaded ? "" : " (failed)");
        return loaded ? 0 : 1;
    }
    TypingStall::StallMeter meter;
    QElapsedTimer clock;
    qint64 shownAt = -1;
    double memoryShown = 0;
    QObject::connect(&box, &RichTextBox::loadShown, &box, [&] {
        if (shownAt < 0) {
            shownAt = clock.elapsed();
            memoryShown = ProcessStatus::megabytes("VmRSS:") - memoryBefore;
        }
        if (cancelLayout)
            QTimer::singleShot(500, &box, [&] {
                QCoreApplication::postEvent(&box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                clock.restart();
            });
    });
    QObject::connect(&box, &RichTextBox::loadEnded, &box, [&](RichTextBox::LoadOutcome outcome) {
        const qint64 elapsed = clock.elapsed();
        if (outcome != RichTextBox::LoadOutcome::Loaded) {
            if (outcome == RichTextBox::LoadOutcome::Failed) {
                std::printf("%s: failed after %.2f s: %s\n", qPrintable(QFileInfo(path).fileName()),
                            double(elapsed) / 1000.0, qPrintable(box.fileError()));
                QCoreApplication::quit();
                return;
            }
            std::printf("%s: cancelled %lld ms after the Esc key was sent\n", qPrintable(QFileInfo(path).fileName()),
                        static_cast<long long>(elapsed));
            measureWindDown(&clock);
            return;
        }
        const double peak = ProcessStatus::megabytes("VmHWM:") - memoryBefore;
        const double end = ProcessStatus::megabytes("VmRSS:") - memoryBefore;
        std::printf("%s (%.1f MB): opened in %.2f s (shown after %.2f s), peak memory +%.0f MB (%.2fx the file); "
                    "+%.0f MB when shown, +%.0f MB laid out\n",
                    qPrintable(QFileInfo(path).fileName()), fileMegabytes, double(elapsed) / 1000.0,
                    double(shownAt) / 1000.0, peak, peak / fileMegabytes, memoryShown, end);
        std::printf("laid out %.0f pixels high\n", box.document()->documentLayout()->documentSize().height());
        TypingStall::report("event loop", meter);
        const QString copy = arguments.value(arguments.indexOf(QLatin1String("--save")) + 1);
        if (arguments.contains(QLatin1String("--save")) && !copy.isEmpty()) {
            const qsizetype cancel = arguments.indexOf(QLatin1String("--cancel-at"));
            // Left to the event loop: the save must not run inside this slot of the load.
            QTimer::singleShot(0, &box, [&box, copy, after = cancel < 0 ? -1 : arguments.value(cancel + 1).toInt()] {
                measureSave(box, copy, after);
                QCoreApplication::quit();
            });
            return;
        }
        QCoreApplication::quit();
    });
    if (cancelReading) {
        QTimer::singleShot(1000, &box, [&] {
            QCoreApplication::postEvent(&box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            clock.restart();
        });
    }
    clock.start();
    box.startLoadingFile(path);
    return app.exec();
}
