// A document kept in pieces, as RTF or as plain text, reads back as the whole
// document written at once does, after any edit, and an edit renders again
// only the pieces around it.
#include "platform/DocumentPieces.h"
#include "platform/RichTextBox.h"
#include "rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <functional>

namespace {

// Passed to DocumentPieces as the piece size; at 200 the sixty paragraphs fall into many pieces.
constexpr int SmallPieces = 200;

// Sixty paragraphs with runs of bold and colour, a numbered list and a table
// in the middle: many pieces at the small piece size.
void fill(QTextDocument *document)
{
    QTextCursor cursor(document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    for (int i = 0; i < 60; ++i) {
        // The first paragraph uses the document's existing block, so no empty block leads the
        // text.
        if (i > 0)
            cursor.insertBlock();
        // An empty format keeps the plain run from inheriting the red of the previous paragraph's
        // end.
        cursor.insertText(QStringLiteral("Párrafo %1 con texto normal, ").arg(i), QTextCharFormat());
        cursor.insertText(QStringLiteral("negrita"), bold);
        cursor.insertText(QStringLiteral(" y color."), red);
        if (i == 20) {
            QTextTable *table = cursor.insertTable(2, 3);
            for (int cell = 0; cell < 6; ++cell)
                table->cellAt(cell / 3, cell % 3).firstCursorPosition().insertText(QString::number(cell));
            // Moving to End leaves the table, so the following paragraphs come after it.
            cursor.movePosition(QTextCursor::End);
        }
        if (i == 40) {
            QTextListFormat numbered;
            numbered.setStyle(QTextListFormat::ListDecimal);
            cursor.insertList(numbered);
            cursor.insertText(QStringLiteral("uno"));
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("dos"));
            cursor.insertBlock();
            // Clearing the block format of the new empty block keeps the later paragraphs out of
            // the list.
            cursor.setBlockFormat(QTextBlockFormat());
        }
    }
}

// Line by line, so that a difference shows where it is.
QList<QByteArray> lines(const QByteArray &rtf)
{
    return rtf.split('\n');
}

QList<QByteArray> readBack(const QList<QByteArray> &pieces)
{
    // The pieces are loaded into a box and written out whole, so the comparison does not depend on
    // where the RTF was split.
    RichTextBox restored;
    restored.restoreRtfPieces(pieces);
    return lines(RtfWriter::write(restored.document()));
}

// qOverload picks the write overload taking a document and two ints, the form
// DocumentPieces::Render expects.
const DocumentPieces::Render rtf = qOverload<const QTextDocument *, int, int>(&RtfWriter::write);

// What the document's pieces read back as, beside what the whole document
// written at once reads back as.
QPair<QList<QByteArray>, QList<QByteArray>> readBoth(bool asRtf, const QList<QByteArray> &pieces,
                                                     const QTextDocument *document)
{
    if (!asRtf)
        return {lines(pieces.join()), lines(document->toPlainText().toUtf8())};
    // The whole document also goes through readBack, so both sides are read and written the same
    // way.
    return {readBack(pieces), readBack({RtfWriter::write(document)})};
}

} // namespace

class tst_DocumentPieces : public QObject
{
    Q_OBJECT

private slots:
    void piecesReadBackAsTheDocument_data();
    void piecesReadBackAsTheDocument();
    void aWordTypedRewritesOnlyItsPiece();
};

void tst_DocumentPieces::piecesReadBackAsTheDocument_data()
{
    using Edit = std::function<void(QTextDocument *)>;
    QTest::addColumn<bool>("asRtf");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("fromEmpty");

    // fraction is a percentage of characterCount; with 4001 characters, 50 gives position 2000 by
    // integer division.
    const auto at = [](QTextDocument *document, int fraction) {
        QTextCursor cursor(document);
        cursor.setPosition(document->characterCount() * fraction / 100);
        return cursor;
    };
    struct Row
    {
        const char *name;
        Edit edit;
        bool fromEmpty = false;
    };
    const Row rows[] = {
        {"as made", [](QTextDocument *) {}},
        {"typed into the middle", [=](QTextDocument *d) { at(d, 50).insertText(QStringLiteral("añadido")); }},
        {"new paragraph", [=](QTextDocument *d) { at(d, 30).insertBlock(); }},
        {"paragraphs joined across pieces",
         [=](QTextDocument *d) {
             QTextCursor cursor = at(d, 10);
             cursor.setPosition(at(d, 70).position(), QTextCursor::KeepAnchor);
             cursor.removeSelectedText();
         }},
        {"formatting changed",
         [=](QTextDocument *d) {
             QTextCursor cursor = at(d, 5);
             cursor.setPosition(at(d, 95).position(), QTextCursor::KeepAnchor);
             QTextCharFormat italic;
             italic.setFontItalic(true);
             cursor.mergeCharFormat(italic);
         }},
        {"list item added",
         [](QTextDocument *d) {
             QTextCursor cursor = d->find(QStringLiteral("uno"));
             cursor.movePosition(QTextCursor::EndOfBlock);
             cursor.insertBlock();
             cursor.insertText(QStringLiteral("uno y medio"));
         }},
        {"text replaced", [](QTextDocument *d) { d->setPlainText(QStringLiteral("todo nuevo\nen dos líneas")); }},
        {"typed from empty", [](QTextDocument *d) { fill(d); }, true},
    };
    // Each of the eight edits runs in both RTF and plain text, 16 rows in all.
    for (const bool asRtf : {true, false}) {
        for (const Row &row : rows)
            QTest::addRow("%s, %s", asRtf ? "RTF" : "text", row.name) << asRtf << row.edit << row.fromEmpty;
    }
}

void tst_DocumentPieces::piecesReadBackAsTheDocument()
{
    QFETCH(bool, asRtf);
    QFETCH(std::function<void(QTextDocument *)>, edit);
    QFETCH(bool, fromEmpty);

    RichTextBox original;
    if (!fromEmpty)
        fill(original.document());
    DocumentPieces pieces(original.document(), asRtf ? rtf : &DocumentPieces::plainText, nullptr, SmallPieces);
    // Rendered before the edit, so the second renderAll has to notice what changed. For the
    // from-empty row, filling must mark the pieces out of date.
    pieces.renderAll();
    edit(original.document());
    QVERIFY(!fromEmpty || !pieces.isCurrent());
    pieces.renderAll();
    QVERIFY(pieces.isCurrent());
    // Either the text spans more than five pieces, or it is under 2000 characters (10 × 200), as
    // after "text replaced".
    QVERIFY(pieces.pieces().size() > 5 || original.document()->characterCount() < 10 * SmallPieces);

    // The pieces keep all that writing the whole document at once keeps.
    const auto [fromPieces, whole] = readBoth(asRtf, pieces.pieces(), original.document());
    QCOMPARE(fromPieces, whole);
}

void tst_DocumentPieces::aWordTypedRewritesOnlyItsPiece()
{
    RichTextBox text;
    fill(text.document());
    DocumentPieces pieces(text.document(), rtf, nullptr, SmallPieces);
    pieces.renderAll();
    const int count = int(pieces.pieces().size());
    // One full render renders each piece exactly once.
    QCOMPARE(pieces.renderCount(), count);

    QTextCursor cursor(text.document());
    // Four one-character inserts at a third of the document, each a separate edit.
    cursor.setPosition(text.document()->characterCount() / 3);
    for (const QChar c : QStringLiteral("hola"))
        cursor.insertText(QString(c));
    pieces.renderAll();

    // At most two pieces are rendered again: the one typed into and possibly a neighbour.
    QVERIFY2(pieces.renderCount() - count <= 2, qPrintable(QString::number(pieces.renderCount() - count)));
    QCOMPARE(readBack(pieces.pieces()), readBack({RtfWriter::write(text.document())}));
}

QTEST_MAIN(tst_DocumentPieces)
#include "tst_documentpieces.moc"
