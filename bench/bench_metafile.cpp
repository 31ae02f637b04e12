// Metafile pictures, two measures.
//
//   build/bench/bench_metafile FILE.wmf|FILE.emf [N]
// What drawing one metafile in the helper process costs against drawing it
// in this process (the baseline, which pays no process start and no pipe):
// the picture converted and drawn at its own size, N times (default 50).
//
//   build/bench/bench_metafile --document LOGO.wmf [PICTURES [ROUNDS]]
// Opening a document of PICTURES (100) small WMF pictures in the rich-text
// control, against the same document with the pictures as PNG. For each,
// "text shown" is loadFile() and the first paint of the window after it;
// "pictures drawn" goes on until the last metafile picture is in and painted
// (a PNG document has them all at its first paint). The WMF document is timed
// with PICTURES different pictures (the logo with its box's colour changed
// for each, so that nothing comes from the cache) and with one picture
// PICTURES times. Medians of ROUNDS (7) rounds, each with pictures not drawn
// before. Run it on a display (QT_QPA_PLATFORM=xcb under Xvfb) as well as
// offscreen.
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileRenderer.h"
#include "platform/RichTextBox.h"
#include "rtf/MetafilePictures.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdio>

namespace {

double millisecondsPerPicture(const QByteArray &metafile, int count, MetafileRenderer::Converter inProcess)
{
    MetafileRenderer::convertInProcess(inProcess);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const MetafileRenderer renderer(metafile);
        if (renderer.render(renderer.defaultSize()).isNull())
            return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6 / count;
}

int comparePerPicture(const QByteArray &metafile, const char *name, int count)
{
    const double inProcess = millisecondsPerPicture(metafile, count, &MetafileConverter::convert);
    const double helper = millisecondsPerPicture(metafile, count, nullptr);
    MetafileRenderer::convertInProcess(nullptr);
    if (inProcess < 0 || helper < 0) {
        std::fprintf(stderr, "the metafile does not draw\n");
        return 1;
    }
    std::printf("%s, %d times: in process %.2f ms a picture, helper process %.2f ms a picture (+%.2f ms)\n", name,
                count, inProcess, helper, helper - inProcess);
    return 0;
}

// The logo as RTF carries it (no placeable header), its blue box recoloured
// by variant, so that each variant is a metafile of its own.
QByteArray logoVariant(const QByteArray &logo, int variant)
{
    constexpr int BoxColour = 3586 + 8;
    QByteArray records = logo.mid(22);
    records[BoxColour + 1] = char(0x40 + (variant >> 8) % 64);
    records[BoxColour + 2] = char(variant & 0xFF);
    return records;
}

QByteArray document(const QList<QByteArray> &pictures, const char *kind)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs20 ";
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        rtf += "Picture " + QByteArray::number(i) + ": {\\pict" + kind + "\\picw3005\\pich1418"
               + "\\picwgoal1704\\pichgoal804\n" + pictures.at(i).toHex() + "}\\par\n";
    }
    return rtf + "}";
}

QByteArray pngOf(const QByteArray &metafile)
{
    MetafileRenderer::convertInProcess(&MetafileConverter::convert);
    const MetafileRenderer renderer(metafile);
    MetafileRenderer::convertInProcess(nullptr);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    renderer.render(QSize(114, 54), Qt::white).save(&buffer, "PNG");
    return png;
}

bool anyWaiting(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QVariant shown = document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            if (MetafilePictures::isPlaceholder(shown.value<QImage>()))
                return true;
        }
    }
    return false;
}

struct Opening
{
    double textShown = 0;
    double picturesDrawn = 0;
};

Opening open(const QString &path)
{
    RichTextBox box;
    box.resize(800, 600);
    box.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    if (!box.loadFile(path))
        return {-1, -1};
    box.repaint();
    Opening opening;
    opening.textShown = double(timer.nsecsElapsed()) / 1e6;
    while (anyWaiting(*box.document()))
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    box.repaint();
    opening.picturesDrawn = double(timer.nsecsElapsed()) / 1e6;
    return opening;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

struct Timing
{
    QList<double> text;
    QList<double> pictures;
    void add(const Opening &opening)
    {
        text.append(opening.textShown);
        pictures.append(opening.picturesDrawn);
    }
};

void report(const char *name, const Timing &timing, double png)
{
    std::printf("%-36s text shown %8.1f ms (%.2fx PNG), pictures drawn %8.1f ms (%.2fx PNG)\n", name,
                median(timing.text), median(timing.text) / png, median(timing.pictures),
                median(timing.pictures) / png);
}

int compareDocuments(const QByteArray &logo, int count, int rounds)
{
    QTemporaryDir folder;
    const auto write = [&folder](const QString &name, const QByteArray &rtf) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(rtf);
        return file.fileName();
    };
    const QString pngPath = write(QStringLiteral("png.rtf"), document(QList<QByteArray>(count, pngOf(logo)), "\\pngblip"));
    Timing png, distinct, identical;
    for (int round = 0; round < rounds; ++round) {
        QList<QByteArray> different;
        for (int i = 0; i < count; ++i)
            different.append(logoVariant(logo, 2 * count * round + i));
        const QList<QByteArray> same(count, logoVariant(logo, 2 * count * round + count));
        png.add(open(pngPath));
        distinct.add(open(write(QStringLiteral("distinct%1.rtf").arg(round), document(different, "\\wmetafile8"))));
        identical.add(open(write(QStringLiteral("identical%1.rtf").arg(round), document(same, "\\wmetafile8"))));
    }
    const double pngShown = median(png.pictures);
    std::printf("%d pictures, median of %d rounds, platform %s\n", count, rounds,
                qPrintable(QGuiApplication::platformName()));
    report("PNG pictures", png, pngShown);
    report("WMF pictures, all different", distinct, pngShown);
    report("WMF pictures, one picture repeated", identical, pngShown);
    return 0;
}

QByteArray readFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--document")) {
        const QByteArray logo = readFile(argv[2]);
        const int count = arguments.size() > 3 ? qMax(1, arguments.at(3).toInt()) : 100;
        const int rounds = arguments.size() > 4 ? qMax(1, arguments.at(4).toInt()) : 7;
        if (logo.size() < 3600) {
            std::fprintf(stderr, "give tests/data/metafile/logo.wmf\n");
            return 2;
        }
        return compareDocuments(logo, count, rounds);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.wmf|FILE.emf [N] | --document LOGO.wmf [PICTURES [ROUNDS]]\n", argv[0]);
        return 2;
    }
    const QByteArray metafile = readFile(argv[1]);
    if (metafile.isEmpty())
        return 1;
    return comparePerPicture(metafile, argv[1], argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 50);
}
