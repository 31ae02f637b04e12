/*
 * Keeps the document covered, from 0 to its end, by a list of pieces, each holding its rendered
 * bytes and a dirty flag. The document's contentsChange signal drives noteChange, which folds
 * every piece an edit reaches into one dirty piece and shifts the pieces after it. renderNext then
 * splits a dirty piece at paragraph breaks outside top-level tables and renders only the first
 * part. Read in order once isCurrent() holds, the pieces' bytes give the whole document's
 * rendering.
 */
#include "platform/DocumentPieces.h"

#include <QTextCursor>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

DocumentPieces::DocumentPieces(QTextDocument *document, Render render, QObject *parent, int pieceCharacters)
    : QObject(parent)
    , m_document(document)
    , m_render(std::move(render))
    , m_pieceCharacters(pieceCharacters)
{
    resetToWhole();
    connect(document, &QTextDocument::contentsChange, this, &DocumentPieces::noteChange);
}

int DocumentPieces::documentEnd() const
{
    // characterCount() includes the document's last paragraph separator, which no piece covers; an
    // empty document has a count of 1, giving an end of 0.
    return qMax(0, m_document->characterCount() - 1);
}

void DocumentPieces::resetToWhole()
{
    // With the document gone, the QPointer is null and the single piece is empty.
    m_pieces = {Piece{0, m_document ? documentEnd() : 0, {}, true}};
}

bool DocumentPieces::isCurrent() const
{
    return std::none_of(m_pieces.cbegin(), m_pieces.cend(), [](const Piece &piece) { return piece.dirty; });
}

QList<QByteArray> DocumentPieces::pieces() const
{
    QList<QByteArray> result;
    result.reserve(m_pieces.size());
    for (const Piece &piece : m_pieces)
        result.append(piece.rendered);
    return result;
}

void DocumentPieces::noteChange(int position, int removed, int added)
{
    if (!m_document)
        return;
    // An edit that touches a piece, even only at its edge, makes that piece
    // dirty: a paragraph break at a boundary joins or splits the paragraphs
    // on both sides.
    const int changedEnd = position + removed;
    const int shift = added - removed;
    QList<Piece> updated;
    updated.reserve(m_pieces.size());
    Piece merged;
    bool mergedAny = false;
    for (const Piece &piece : std::as_const(m_pieces)) {
        const int end = piece.start + piece.length;
        // A piece ending exactly at position counts as touched and is merged, not kept.
        if (end < position) {
            updated.append(piece);
        } else if (piece.start > changedEnd) {
            if (mergedAny) {
                updated.append(merged);
                mergedAny = false;
            }
            Piece moved = piece;
            moved.start += shift;
            updated.append(moved);
        } else {
            // For example, with pieces [0,100) and [100,200) and an edit at 150 removing 10 and
            // adding 30, changedEnd is 160 and shift is 20. The first piece is kept. The second
            // merges into start 100 with length max(200,160)+20-100 = 120, so [100,220).
            const int start = mergedAny ? merged.start : qMin(piece.start, position);
            merged = Piece{start, qMax(end, changedEnd) + shift - start, {}, true};
            mergedAny = true;
        }
    }
    if (mergedAny)
        updated.append(merged);
    m_pieces = updated;
    const Piece &last = m_pieces.constLast();
    // A change the pieces cannot follow (the whole text replaced): start over.
    if (m_pieces.constFirst().start != 0 || last.start + last.length != documentEnd())
        resetToWhole();
    // This runs after any reset, so the flags land on the pieces that remain.
    markListDirty(position);
}

void DocumentPieces::markListDirty(int position)
{
    // A list item's number depends on the items before it, wherever they are.
    const QTextList *list = m_document->findBlock(position).textList();
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        const int at = list->item(i).position();
        for (Piece &piece : m_pieces) {
            // An item sitting on the boundary of two pieces dirties only the earlier one, because
            // of the break.
            if (at >= piece.start && at <= piece.start + piece.length) {
                piece.dirty = true;
                break;
            }
        }
    }
}

QList<int> DocumentPieces::cutsWithin(int start, int end) const
{
    // Tables at the top level, as [first, after] positions; a cut never
    // falls inside one nor right after one.
    QList<QPair<int, int>> tables;
    for (const QTextFrame *frame : m_document->rootFrame()->childFrames())
        tables.append({frame->firstPosition() - 1, frame->lastPosition() + 1});
    const auto outsideTables = [&tables](int at) {
        return std::none_of(tables.cbegin(), tables.cend(),
                            [at](const QPair<int, int> &table) { return at >= table.first && at <= table.second; });
    };
    QList<int> cuts;
    int pieceStart = start;
    // Positions are counted along, as asking each block for its own walks
    // the document's tree every time.
    QTextBlock block = m_document->findBlock(start);
    int at = block.position();
    // The first block may begin before start; the at > start test skips it. With 32768 characters
    // per piece and paragraphs of 20000, cuts fall at 40000 and 80000, never at 20000 or 60000.
    for (; block.isValid() && at < end; at += block.length(), block = block.next()) {
        if (at > start && at - pieceStart >= m_pieceCharacters && outsideTables(at)) {
            cuts.append(at);
            pieceStart = at;
        }
    }
    return cuts;
}

bool DocumentPieces::renderNext()
{
    if (!m_document)
        return false;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        if (!m_pieces.at(i).dirty)
            continue;
        const Piece dirty = m_pieces.at(i);
        const int end = dirty.start + dirty.length;
        // Bounds always hold at least start and end, so parts has at least one entry and
        // parts.first() is valid.
        QList<int> bounds = cutsWithin(dirty.start, end);
        bounds.prepend(dirty.start);
        bounds.append(end);
        QList<Piece> parts;
        for (qsizetype b = 0; b + 1 < bounds.size(); ++b)
            parts.append(Piece{bounds.at(b), bounds.at(b + 1) - bounds.at(b), {}, true});
        // Only the first part is written now, so one call stays short.
        Piece &first = parts.first();
        first.rendered = m_render(m_document, first.start, first.start + first.length);
        first.dirty = false;
        ++m_renderCount;
        // The other parts stay dirty in place and are rendered by later calls.
        m_pieces.remove(i);
        for (qsizetype p = 0; p < parts.size(); ++p)
            m_pieces.insert(i + p, parts.at(p));
        return true;
    }
    return false;
}

QByteArray DocumentPieces::plainText(const QTextDocument *document, int start, int end)
{
    // QTextCursor needs a non-const document, but this cursor only reads.
    QTextCursor range(const_cast<QTextDocument *>(document));
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    // selectedText() gives paragraph breaks as separator characters rather than newlines, hence
    // the mapping below.
    QString text = range.selectedText();
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 || u == 0xFDD1)
            c = u'\n';
        else if (u == QChar::Nbsp)
            c = u' ';
    }
    return text.toUtf8();
}

void DocumentPieces::renderAll()
{
    // Each pass renders one piece, so this ends once no piece is dirty.
    while (renderNext()) { }
}
