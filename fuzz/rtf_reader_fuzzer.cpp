// Feeds arbitrary bytes to the RTF reader, then writes the result and reads
// it back, so that both directions meet hostile documents. Metafile pictures
// are drawn in this process, as the window draws them once the text is in,
// so their libraries meet them too.
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileRenderer.h"
#include "rtf/MetafilePictures.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rtf_reader_fuzzer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    MetafileRenderer::convertInProcess(&MetafileConverter::convert);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray rtf = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!RtfReader::isRtf(rtf))
        rtf.prepend("{\\rtf1 ");
    QTextDocument document;
    QTextCursor cursor(&document);
    RtfReader::insert(rtf, cursor);
    MetafilePictures::drawNow(&document);

    const QByteArray written = RtfWriter::write(&document);
    QTextDocument copy;
    QTextCursor copyCursor(&copy);
    RtfReader::insert(written, copyCursor);
    return 0;
}
