#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a QTextDocument as Rich Text Format that word processors open with
// the same text and formatting: ANSI (windows-1252) with \u escapes for
// everything else, font and colour tables, paragraph alignment and indents,
// and pictures embedded as PNG; metafile pictures go back as they were read,
// and so do the parts the reader kept without showing them. The page setup,
// headers, footers and document information go with the whole document only.
class RtfWriter
{
public:
    static QByteArray write(const QTextDocument *document);
    // The characters [start, end) as one complete RTF document, also when
    // the range is empty.
    static QByteArray write(const QTextDocument *document, int start, int end);
};
