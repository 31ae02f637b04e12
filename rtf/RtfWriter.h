#pragma once

#include <QByteArray>

#include <memory>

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

// Writes a whole document a paragraph or a table of its top level at a
// time, so that a large document never holds its caller for long. The
// header, then everything the steps wrote, then Ending, are byte for byte
// what RtfWriter::write(document) gives. The document must not change
// between the steps: after a change, start over with a new writer.
class RtfStepWriter
{
public:
    static constexpr const char *Ending = "}\n";

    explicit RtfStepWriter(const QTextDocument *document);
    ~RtfStepWriter();
    RtfStepWriter(const RtfStepWriter &) = delete;
    RtfStepWriter &operator=(const RtfStepWriter &) = delete;

    // Writes the next paragraph or table; false once all are written.
    bool writeNext();
    bool atEnd() const;
    // The position in the document that the next step starts from.
    int position() const;
    // What the steps wrote since the last call; the writer keeps none of it.
    QByteArray takeBody();
    // The tables of fonts, colours and lists the steps used, and the
    // document's settings: the file's start, once every step is done.
    QByteArray header();

private:
    struct State;

    const QTextDocument *m_document;
    std::unique_ptr<State> m_state;
};
