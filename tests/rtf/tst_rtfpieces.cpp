// A document kept as RTF pieces reads back as the whole document's RTF does,
// after any edit, and an edit rewrites only the pieces around it.
#include "platform/RichTextBox.h"
#include "rtf/RtfPieces.h"
#include "rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <functional>

namespace {

// Piece size given to RtfPieces. The fill below makes many pieces at this size, and
// piecesReadBackAsTheDocument expects more than five pieces unless the document is shorter than 10
// * 200 = 2000 characters.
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
        // The first paragraph uses the block the empty document already has, so no empty block
        // leads the document.
        if (i > 0)
            cursor.insertBlock();
        // Passing an empty format keeps the red of the previous run from carrying into the plain
        // text.
        cursor.insertText(QStringLiteral("Párrafo %1 con texto normal, ").arg(i), QTextCharFormat());
        cursor.insertText(QStringLiteral("negrita"), bold);
        cursor.insertText(QStringLiteral(" y color."), red);
        if (i == 20) {
            // insertTable leaves the cursor in the first cell, which is why the cursor is moved to
            // the document end afterwards so that typing goes on after the table.
            QTextTable *table = cursor.insertTable(2, 3);
            // cell / 3 is the row and cell % 3 the column; for example, cell 4 goes to row 1,
            // column 1.
            for (int cell = 0; cell < 6; ++cell)
                table->cellAt(cell / 3, cell % 3).firstCursorPosition().insertText(QString::number(cell));
            cursor.movePosition(QTextCursor::End);
        }
        if (i == 40) {
            QTextListFormat numbered;
            numbered.setStyle(QTextListFormat::ListDecimal);
            // insertList starts a new block that becomes the first item, so paragraph 40's own
            // text stays outside the list.
            cursor.insertList(numbered);
            cursor.insertText(QStringLiteral("uno"));
            cursor.insertBlock();
            cursor.insertText(QStringLiteral("dos"));
            cursor.insertBlock();
            // Setting a fresh block format on the block after dos takes it out of the list, so
            // later paragraphs are not items.
            cursor.setBlockFormat(QTextBlockFormat());
        }
    }
}

// Line by line, so that a difference shows where it is.
QList<QByteArray> lines(const QByteArray &rtf)
{
    return rtf.split('\n');
}

// Both sides of each comparison go through this function. That way, the pieces and the
// whole-document RTF are compared by the document they rebuild and write again, not by their
// bytes.
QList<QByteArray> readBack(const QList<QByteArray> &pieces)
{
    RichTextBox restored;
    restored.restoreRtfPieces(pieces);
    return lines(RtfWriter::write(restored.document()));
}

} // namespace

class tst_RtfPieces : public QObject
{
    Q_OBJECT

private slots:
    void piecesReadBackAsTheDocument_data();
    void piecesReadBackAsTheDocument();
    void aWordTypedRewritesOnlyItsPiece();
};

void tst_RtfPieces::piecesReadBackAsTheDocument_data()
{
    QTest::addColumn<std::function<void(QTextDocument *)>>("edit");
    QTest::addColumn<bool>("fromEmpty");

    // Multiplying before dividing keeps small fractions from becoming zero; for example, 5000
    // characters at 50 gives position 2500.
    const auto at = [](QTextDocument *document, int fraction) {
        QTextCursor cursor(document);
        cursor.setPosition(document->characterCount() * fraction / 100);
        return cursor;
    };
    QTest::newRow("as made") << std::function<void(QTextDocument *)>([](QTextDocument *) {}) << false;
    QTest::newRow("typed into the middle") << std::function<void(QTextDocument *)>([=](QTextDocument *d) {
        at(d, 50).insertText(QStringLiteral("añadido"));
    }) << false;
    QTest::newRow("new paragraph") << std::function<void(QTextDocument *)>([=](QTextDocument *d) {
        at(d, 30).insertBlock();
    }) << false;
    // The cut removes more than half of the document, so paragraphs from distant pieces end up
    // joined.
    QTest::newRow("paragraphs joined across pieces") << std::function<void(QTextDocument *)>([=](QTextDocument *d) {
        QTextCursor cursor = at(d, 10);
        cursor.setPosition(at(d, 70).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }) << false;
    QTest::newRow("formatting changed") << std::function<void(QTextDocument *)>([=](QTextDocument *d) {
        QTextCursor cursor = at(d, 5);
        cursor.setPosition(at(d, 95).position(), QTextCursor::KeepAnchor);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        cursor.mergeCharFormat(italic);
    }) << false;
    QTest::newRow("list item added") << std::function<void(QTextDocument *)>([](QTextDocument *d) {
        QTextCursor cursor = d->find(QStringLiteral("uno"));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("uno y medio"));
    }) << false;
    QTest::newRow("text replaced") << std::function<void(QTextDocument *)>([](QTextDocument *d) {
        // This replaces all text and formatting, so the table and the list disappear.
        d->setPlainText(QStringLiteral("todo nuevo\nen dos líneas"));
    }) << false;
    // In this row the pieces are rendered while the document is empty, and only then is the whole
    // fill typed in.
    QTest::newRow("typed from empty") << std::function<void(QTextDocument *)>([](QTextDocument *d) { fill(d); })
                                      << true;
}

void tst_RtfPieces::piecesReadBackAsTheDocument()
{
    QFETCH(std::function<void(QTextDocument *)>, edit);
    QFETCH(bool, fromEmpty);

    RichTextBox original;
    if (!fromEmpty)
        fill(original.document());
    // The pieces are rendered once before the edit, so the second renderAll has to update existing
    // pieces rather than start fresh.
    RtfPieces pieces(original.document(), nullptr, SmallPieces);
    pieces.renderAll();
    edit(original.document());
    // This is checked only for the row that starts empty, where filling the document must mark the
    // pieces as out of date.
    QVERIFY(!fromEmpty || !pieces.isCurrent());
    pieces.renderAll();
    QVERIFY(pieces.isCurrent());
    // The "text replaced" row leaves far fewer than 2000 characters, so it passes through the
    // length condition.
    QVERIFY(pieces.pieces().size() > 5 || original.document()->characterCount() < 10 * SmallPieces);

    // The pieces keep all that saving the whole document keeps.
    QCOMPARE(readBack(pieces.pieces()), readBack({RtfWriter::write(original.document())}));
}

void tst_RtfPieces::aWordTypedRewritesOnlyItsPiece()
{
    RichTextBox text;
    fill(text.document());
    RtfPieces pieces(text.document(), nullptr, SmallPieces);
    pieces.renderAll();
    const int count = int(pieces.pieces().size());
    // On the first render, each piece is rendered exactly once.
    QCOMPARE(pieces.renderCount(), count);

    QTextCursor cursor(text.document());
    cursor.setPosition(text.document()->characterCount() / 3);
    // Typing character by character makes four separate edits at the same place.
    for (const QChar c : QStringLiteral("hola"))
        cursor.insertText(QString(c));
    pieces.renderAll();

    // Four edits may re-render at most two pieces, the one typed into and possibly a neighbour; on
    // failure the message prints the actual number.
    QVERIFY2(pieces.renderCount() - count <= 2, qPrintable(QString::number(pieces.renderCount() - count)));
    QCOMPARE(readBack(pieces.pieces()), readBack({RtfWriter::write(text.document())}));
}

QTEST_MAIN(tst_RtfPieces)
#include "tst_rtfpieces.moc"
