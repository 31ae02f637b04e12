// Feeds arbitrary bytes to the metafile libraries the way the helper process
// does, then draws what they make of them. The header decides the library,
// so seeds that start as a WMF or an EMF reach the parsers straight away.
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileRenderer.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "metafile_fuzzer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    MetafileRenderer::convertInProcess(&MetafileConverter::convert);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray metafile(reinterpret_cast<const char *>(data), qsizetype(size));
    const MetafileRenderer renderer(metafile);
    if (renderer.isValid())
        renderer.render(QSize(97, 41));
    return 0;
}
