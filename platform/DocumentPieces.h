#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QTextDocument;

// A document kept written out in pieces, each the rendering (RTF, say) of a
// run of whole paragraphs. Only the pieces that an edit touched are rendered
// again, so a copy of a large document stays current for the cost of a few
// paragraphs a keystroke. Read back in order, the pieces give the document.
class DocumentPieces : public QObject
{
    Q_OBJECT

public:
    // About this many characters go into one piece; a table is never cut.
    static constexpr int DefaultPieceCharacters = 32 * 1024;

    // Renders the characters [start, end) of a document.
    using Render = std::function<QByteArray(const QTextDocument *document, int start, int end)>;

    DocumentPieces(QTextDocument *document, Render render, QObject *parent = nullptr,
                   int pieceCharacters = DefaultPieceCharacters);

    // The characters [start, end) as plain text in UTF-8, lines ending in
    // "\n", as QTextDocument::toPlainText() gives them.
    static QByteArray plainText(const QTextDocument *document, int start, int end);

    bool isCurrent() const;
    // Writes one changed piece again; false once every piece is current.
    bool renderNext();
    void renderAll();
    // The pieces in document order; complete only when isCurrent().
    QList<QByteArray> pieces() const;
    // How many pieces have been written since the pieces were made.
    int renderCount() const { return m_renderCount; }

private:
    struct Piece
    {
        int start = 0;
        int length = 0;
        QByteArray rendered;
        bool dirty = true;
    };

    void noteChange(int position, int removed, int added);
    void markListDirty(int position);
    void resetToWhole();
    int documentEnd() const;
    // The places in [start, end) where a new piece may begin: between two
    // paragraphs that lie outside any table.
    QList<int> cutsWithin(int start, int end) const;

    QPointer<QTextDocument> m_document;
    Render m_render;
    QList<Piece> m_pieces;
    int m_pieceCharacters;
    int m_renderCount = 0;
};
