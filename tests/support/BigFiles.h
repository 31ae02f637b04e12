#pragma once

// Large documents written for the tests of background loading: numbered
// lines of plain text, or numbered RTF paragraphs with a bold word, so that
// a test can tell what arrived from where it is.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace BigFiles {

// "Línea N del archivo grande." in UTF-8, one per line, to at least bytes;
// with sentences above 1 the line goes on with " Y del archivo grande."
// that many times more, as the long lines of prose.
inline bool writeText(const QString &path, qint64 bytes, int sentences = 1)
{
    const QByteArray more = QByteArray(" Y del archivo grande.").repeated(sentences - 1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int line = 0; file.size() + chunk.size() < bytes; ++line) {
        chunk += "L\xC3\xADnea " + QByteArray::number(line) + " del archivo grande." + more + "\n";
        if (chunk.size() > 1 << 20) {
            file.write(chunk);
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size() && file.flush();
}

// "Párrafo N con negrita y texto normal." as RTF paragraphs, "negrita" in
// bold, to at least bytes; with sentences above 1 the paragraph goes on
// with " Y con negrita y texto normal." that many times more.
inline bool writeRtf(const QString &path, qint64 bytes, int sentences = 1)
{
    const QByteArray more = QByteArray(" Y con {\\b negrita} y texto normal.").repeated(sentences - 1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24\n");
    for (int paragraph = 0; file.size() + chunk.size() < bytes; ++paragraph) {
        chunk +=
            "P\\'e1rrafo " + QByteArray::number(paragraph) + " con {\\b negrita} y texto normal." + more + "\\par\n";
        if (chunk.size() > 1 << 20) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "}";
    return file.write(chunk) == chunk.size() && file.flush();
}

} // namespace BigFiles
