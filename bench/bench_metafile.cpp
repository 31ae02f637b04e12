// What drawing a metafile in the helper process costs against drawing it in
// this process (the baseline, which pays no process start and no pipe):
// each picture converted and drawn at its own size, N times (default 50).
//   build/bench/bench_metafile FILE.wmf|FILE.emf [N]
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.wmf|FILE.emf [N]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray metafile = file.readAll();
    const int count = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 50;

    const double inProcess = millisecondsPerPicture(metafile, count, &MetafileConverter::convert);
    const double helper = millisecondsPerPicture(metafile, count, nullptr);
    if (inProcess < 0 || helper < 0) {
        std::fprintf(stderr, "the metafile does not draw\n");
        return 1;
    }
    std::printf("%s, %d times: in process %.2f ms a picture, helper process %.2f ms a picture (+%.2f ms)\n", argv[1],
                count, inProcess, helper, helper - inProcess);
    return 0;
}
