// Times the photo explorer's scan of a folder through the real window
// (offscreen), interleaved with two references over the same JPEG files:
// libjpeg's 1/8-scale decode on 2 threads (jpegfloor) and vipsthumbnail on
// 2 processes. Every round scans twice: first with an empty thumbnail cache
// (the scan writes it beside its buttons), then with the cache it filled.
// Prints medians and the ratios between them.
//
//   bench_photoscan FOLDER [--rounds N] [--floor PATH/TO/jpegfloor] [--threads N]
//                          [--screenshots DIR]
//   bench_photoscan --memory N
//
// With --screenshots the window is saved to DIR once in the middle of the
// first scan and once with the full grid. With --memory the window scans a
// folder of N small made-up pictures twice (empty cache, then filled) and
// prints the process's resident memory after each scan.

#include "photos/basThumbs.h"
#include "photos/frmThumbs.h"

#include "ProcessStatus.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Sorts its own copy of the list and returns the upper middle value for an even count, so {1, 2,
// 3, 4} gives 3; an empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Starts every command before waiting on any, so the clock covers them running side by side and
// stops with the slowest. It returns seconds, or nothing if any process fails to finish or exits
// non-zero.
std::optional<double> timeProcesses(const QList<QPair<QString, QStringList>> &commands)
{
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> running;
    for (const auto &command : commands) {
        auto *process = new QProcess;
        // Error output still reaches the terminal, while standard output is thrown away so the
        // tools' output does not mix with the report.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(command.first, command.second);
        running << process;
    }
    bool ok = true;
    for (QProcess *process : running) {
        // The wait comes first and ok last in the chain, so even after a failure every later
        // process is still waited on before it is deleted.
        ok = process->waitForFinished(-1) && process->exitCode() == 0 && ok;
        delete process;
    }
    return ok ? std::optional<double>(clock.nsecsElapsed() / 1e9) : std::nullopt;
}

// Resident memory now and at its peak, in MB, from the kernel's own count.
QPair<double, double> residentMegabytes()
{
    // The first value is the current resident size and the second the peak; the memory mode prints
    // both after its cached scan.
    return {ProcessStatus::megabytes("VmRSS:"), ProcessStatus::megabytes("VmHWM:")};
}

void emptyCache(const QString &cacheHome)
{
    // Deleting the whole thumbnails tree under the cache home makes the next refresh a scan with
    // an empty cache.
    QDir(cacheHome + QStringLiteral("/thumbnails")).removeRecursively();
}

int cachedCount(const QString &cacheHome)
{
    // Counts only the files directly in thumbnails/normal, which is taken as the number of cache
    // entries a scan wrote.
    return int(QDir(cacheHome + QStringLiteral("/thumbnails/normal")).entryList(QDir::Files).size());
}

// N pictures of 160 x 120 in a few formats, each with its own colours.
void makeSmallPictures(const QString &folder, int count)
{
    const char *formats[] = {"jpg", "png", "bmp", "tif"};
    for (int i = 0; i < count; ++i) {
        QImage image(160, 120, QImage::Format_RGB32);
        // Hue, saturation, value and the red stripe every eighth row all follow i, so the pictures
        // differ from one another.
        image.fill(QColor::fromHsv(i % 360, 40 + i % 200, 255 - i % 120));
        for (int y = 0; y < 120; y += 8)
            std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), 160, qRgb(i % 256, 0, 0));
        // The format cycles with i, and the number is padded to five digits, so i = 7 gives
        // small00007.tif and name order matches creation order.
        const char *format = formats[i % 4];
        image.save(
            QStringLiteral("%1/small%2.%3").arg(folder).arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(format)));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen is the default, but a platform the caller already chose (xcb, say) is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Takes the value after an option and removes both words, so only the folder is left in args.
    // An absent option, or one with no value after it, gives the fallback and stays in args.
    const auto option = [&args](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return fallback;
        const QString value = args.at(at + 1);
        args.remove(at, 2);
        return value;
    };
    const int rounds = option(QStringLiteral("--rounds"), QStringLiteral("5")).toInt();
    const QString floorProgram = option(QStringLiteral("--floor"), QString());
    // Zero leaves the presenter's decoder thread count as it is.
    const int threads = option(QStringLiteral("--threads"), QStringLiteral("0")).toInt();
    const QString screenshots = option(QStringLiteral("--screenshots"), QString());
    const int memoryPictures = option(QStringLiteral("--memory"), QStringLiteral("0")).toInt();
    QTemporaryDir work;
    const QString cacheHome = work.filePath(QStringLiteral("cache"));
    // Set before the window exists, so the thumbnail cache lands in the temporary folder where
    // emptyCache and cachedCount look for it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    // In memory mode the generated folder replaces any folder given on the command line.
    if (memoryPictures > 0) {
        QDir().mkpath(work.filePath(QStringLiteral("small")));
        makeSmallPictures(work.filePath(QStringLiteral("small")), memoryPictures);
        args = QStringList{work.filePath(QStringLiteral("small"))};
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_photoscan FOLDER [--rounds N] [--floor jpegfloor] [--threads N]\n");
        return 2;
    }
    const QString folder = QDir(args.first()).absolutePath();
    QStringList jpegs;
    // The reference tools get only the .jpg files directly in the folder, sorted by name.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        jpegs << folder + u'/' + name;
    // Empty when vipsthumbnail is not on the path, which skips that reference.
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));

    // The folder is stored as the last path in a settings file inside the temporary folder, before
    // the window is built.
    basThumbs::IniFilePath() = work.filePath(QStringLiteral("bench.ini"));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);

    frmThumbs form;
    if (threads > 0)
        form.presenter().setDecoderThreads(threads);
    form.resize(640, 520);
    QEventLoop waiting;
    bool finished = false;
    // The loop ends either on scanFinished or after 600000 ms (ten minutes); finished tells the
    // two apart.
    QObject::connect(&form, &frmThumbs::scanFinished, &waiting, [&] {
        finished = true;
        waiting.quit();
    });
    QTimer::singleShot(600000, &waiting, &QEventLoop::quit);
    QTimer midScan;
    if (!screenshots.isEmpty()) {
        auto *progress = form.findChild<QWidget *>(QStringLiteral("picProgressSlide"));
        // The zero-interval timer checks at each turn of the event loop and saves one picture once
        // the progress slide is wider than two fifths of its parent, e.g. more than 256 px of 640,
        // then stops.
        QObject::connect(&midScan, &QTimer::timeout, &form, [&, progress] {
            if (progress->isVisible() && progress->width() > progress->parentWidget()->width() * 2 / 5) {
                form.grab().save(screenshots + QStringLiteral("/photo-explorer-scan.png"));
                midScan.stop();
            }
        });
        midScan.start(0);
    }
    form.show();
    form.activateWindow();
    waiting.exec();
    if (!finished) {
        std::fprintf(stderr, "the first scan did not finish\n");
        return 1;
    }
    const int listed = form.presenter().thumbnailCount();
    // Waiting for the first scan's cache writes keeps them out of the screenshot and out of the
    // timed rounds.
    form.presenter().waitForCacheWrites();
    if (!screenshots.isEmpty())
        form.grab().save(screenshots + QStringLiteral("/photo-explorer.png"));

    // The window's answer time: the longest gap between ticks of a 10 ms
    // timer while the scans run.
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    bool timingGaps = false;
    ticker.setInterval(10);
    // sinceTick restarts on every tick, but a gap is recorded only while a refresh runs, so a 250
    // ms block inside a scan shows as a gap of about 250 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (timingGaps)
            longestGap = qMax(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start();

    const auto refresh = [&] {
        QElapsedTimer clock;
        clock.start();
        // Starting sinceTick here makes the first gap count from the start of the refresh, not
        // from the last tick before it.
        sinceTick.start();
        timingGaps = true;
        form.toolbarButton(QStringLiteral("Refresh"))->trigger();
        timingGaps = false;
        // The time returned is just the length of the trigger call.
        return clock.nsecsElapsed() / 1e9;
    };

    QTextStream out(stdout);
    if (memoryPictures > 0) {
        out << "pictures: " << memoryPictures << ", thumbnails: " << listed << "\n";
        for (int round = 0; round < rounds; ++round) {
            emptyCache(cacheHome);
            const double first = refresh();
            // The cache writes must be done before memory is read, and the second refresh then
            // scans with the filled cache.
            form.presenter().waitForCacheWrites();
            const auto afterFirst = residentMegabytes();
            const double second = refresh();
            const auto afterSecond = residentMegabytes();
            out << "round " << round + 1 << ": first scan " << first << " s, RSS " << afterFirst.first
                << " MB; cached scan " << second << " s, RSS " << afterSecond.first << " MB; peak "
                << afterSecond.second << " MB; cached entries " << cachedCount(cacheHome) << "\n";
            out.flush();
        }
        return 0;
    }

    QList<double> scans, written, cachedScans, floors, vipsRuns;
    int cached = 0;
    for (int round = 0; round < rounds; ++round) {
        emptyCache(cacheHome);
        QElapsedTimer clock;
        clock.start();
        scans << refresh();
        form.presenter().waitForCacheWrites();
        // Unlike the scan time, this time runs on until the cache writes are done.
        written << clock.nsecsElapsed() / 1e9;
        // Overwritten each round, so the report shows the last round's count.
        cached = cachedCount(cacheHome);

        cachedScans << refresh();

        if (!floorProgram.isEmpty()) {
            if (auto t =
                    timeProcesses({{floorProgram, QStringList{QStringLiteral("-j"), QStringLiteral("2")} + jpegs}}))
                floors << *t;
        }
        if (!vips.isEmpty()) {
            // vipsthumbnail writes each thumbnail under its source name in the temporary folder,
            // not beside the pictures.
            const QString out = work.filePath(QStringLiteral("%s.jpg"));
            const QStringList common{QStringLiteral("-s"), QStringLiteral("64"), QStringLiteral("-o"), out};
            // The JPEGs are split between two processes running side by side; 101 files give 50
            // and 51.
            const qsizetype half = jpegs.size() / 2;
            if (auto t = timeProcesses({{vips, common + jpegs.mid(0, half)}, {vips, common + jpegs.mid(half)}}))
                vipsRuns << *t;
        }
    }

    const double scan = median(scans);
    const double writtenAll = median(written);
    const double cachedScan = median(cachedScans);
    out << "files listed: " << listed << " thumbnails, " << jpegs.size() << " JPEGs, " << cached
        << " cache entries written per round, " << rounds << " rounds\n";
    out << "first scan (empty cache):    " << scan << " s  (" << listed / scan << " files/s)\n";
    out << "  until the cache is written: " << writtenAll << " s\n";
    out << "second scan (filled cache):  " << cachedScan << " s  (" << listed / cachedScan << " files/s)\n";
    out << "longest event-loop gap during the scans: " << longestGap << " ms\n";
    if (!floors.isEmpty()) {
        const double floor = median(floors);
        out << "jpegfloor -j2: " << floor << " s  (" << jpegs.size() / floor << " JPEGs/s)\n";
        // A ratio above 1 means the window's scan took longer than the reference decode.
        out << "first scan / floor time:          " << scan / floor << "\n";
        out << "first scan with writes / floor:   " << writtenAll / floor << "\n";
        out << "floor / cached scan time:         " << floor / cachedScan << "\n";
    }
    if (!vipsRuns.isEmpty()) {
        const double v = median(vipsRuns);
        out << "vipsthumbnail x2: " << v << " s  (" << jpegs.size() / v << " JPEGs/s)\n";
        out << "scan / vipsthumbnail time: " << scan / v << "\n";
    }
    return 0;
}
