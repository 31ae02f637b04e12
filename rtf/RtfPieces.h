#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QTextDocument;

// A document's RTF kept in pieces, each a complete RTF text of a run of whole
// paragraphs. Only the pieces that an edit touched are written again, so a
// copy of a large document stays current for the cost of a few paragraphs a
// keystroke. Read back in order, the pieces give the document again.
class RtfPieces : public QObject
{
    Q_OBJECT

public:
    // About this many characters go into one piece; a table is never cut.
    static constexpr int DefaultPieceCharacters = 32 * 1024;

    explicit RtfPieces(QTextDocument *document, QObject *parent = nullptr,
                       int pieceCharacters = DefaultPieceCharacters);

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
        QByteArray rtf;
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
    QList<Piece> m_pieces;
    int m_pieceCharacters;
    int m_renderCount = 0;
};
