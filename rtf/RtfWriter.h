#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as Rich Text Format that word processors open with
// the same text and formatting: ANSI (windows-1252) with \u escapes for
// everything else, font and colour tables, paragraph alignment and indents,
// and pictures embedded as PNG; metafile pictures go back as they were read.
class RtfWriter
{
public:
    static QByteArray write(const QTextDocument *document);
    // The characters [start, end) as one complete RTF document, also when
    // the range is empty.
    static QByteArray write(const QTextDocument *document, int start, int end);
};
