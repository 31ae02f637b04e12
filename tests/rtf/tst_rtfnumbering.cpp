/*
 * Checks that RtfReader turns paragraph numbering groups and list-table lists into visible labels,
 * by reading RTF into a fresh QTextDocument and comparing what shownText renders with expected
 * strings. In those strings each label comes before its paragraph's text and a tab. labels is
 * data-driven: labels_data pairs RTF snippets with the expected text. listTableItems reads a
 * fixture file and checks which blocks share a QTextList. It then writes the document with
 * RtfWriter, reads it again and checks that the shown text is unchanged.
 */
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "support/ShownText.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextDocument>
#include <QtTest>

namespace {

// The result of insert is ignored, so rejected RTF is not reported here; only the shown text is
// compared.
QString readText(const QByteArray &rtf)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    RtfReader::insert(rtf, cursor);
    return shownText(document);
}

} // namespace

// Old-style numbered paragraphs ({\pn ...}) shown with their labels.
class tst_RtfNumbering : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void listTableItems();
};

void tst_RtfNumbering::labels_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    const QByteArray fonts = "{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}";
    QTest::newRow("decimal with text after")
        << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}Uno\\par Dos\\par Tres\\par}")
        << "1.\tUno\n2.\tDos\n3.\tTres";
    QTest::newRow("start number and text before")
        << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec\\pnstart7{\\pntxtb (}{\\pntxta )}}Siete\\par Ocho\\par}")
        << "(7)\tSiete\n(8)\tOcho";
    QTest::newRow("upper letters") << QByteArray(
        "{\\rtf1{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart1{\\pntxta .}}a\\par b\\par}")
                                   << "A.\ta\nB.\tb";
    // \pnstart26 with lower letters labels the first paragraph z, and the next one continues past
    // the alphabet as aa.
    QTest::newRow("lower letters past z")
        << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart26{\\pntxta )}}a\\par b\\par}") << "z)\ta\naa)\tb";
    QTest::newRow("upper roman") << QByteArray(
        "{\\rtf1{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart3{\\pntxta .}}a\\par b\\par}")
                                 << "III.\ta\nIV.\tb";
    // The start value 1994 in lower roman gives mcmxciv, a case that needs subtractive pairs.
    QTest::newRow("lower roman") << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart1994{\\pntxta .}}a\\par}")
                                 << "mcmxciv.\ta";
    // The hex escape in the Symbol font (\fcharset2) is expected to show as a bullet, and the
    // second \pard ends the numbering, so Fin has no label.
    QTest::newRow("symbol bullet") << QByteArray(
        "{\\rtf1" + fonts
        + "\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-200\\li200 "
          "Vi\\'f1eta\\par\\pard Fin\\par}")
                                   << QString::fromUtf8("•\tViñeta\nFin");
    // With \pnf0 pointing at an ordinary font, the bullet text stays the typed hyphen.
    QTest::newRow("bullet of another text")
        << QByteArray("{\\rtf1" + fonts + "{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb -}}Punto\\par}") << "-\tPunto";
    // When a \pntext group already writes the label, the reader must not add its own label as
    // well.
    QTest::newRow("label given by pntext is not doubled")
        << QByteArray("{\\rtf1" + fonts
                      + "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}Uno\\par"
                        "{\\pntext\\f1\\'b7\\tab}Dos\\par}")
        << QString::fromUtf8("•\tUno\n•\tDos");
    // Neither \pn group gives \pnstart, and the plain paragraph in between breaks the run, so c
    // starts again at 1.
    QTest::newRow("numbering restarts after other paragraphs")
        << QByteArray("{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}a\\par b\\par\\pard Texto\\par"
                      "\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}c\\par}")
        << "1.\ta\n2.\tb\nTexto\n1.\tc";
    QTest::newRow("outline levels") << QByteArray("{\\rtf1\\pard{\\*\\pn\\pnlvl1\\pnucrm{\\pntxta .}}Cap\\par"
                                                  "\\pard{\\*\\pn\\pnlvl2\\pndec{\\pntxta )}}a\\par b\\par"
                                                  "\\pard{\\*\\pn\\pnlvl1\\pnucrm{\\pntxta .}}Cap\\par}")
                                    << "I.\tCap\n1)\ta\n2)\tb\nII.\tCap";
    // A \pnlvlcont paragraph gets no label and does not advance the count, so b is 2.
    QTest::newRow("continuation has no label")
        << QByteArray("{\\rtf1\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}a\\par"
                      "\\pard{\\*\\pn\\pnlvlcont}more\\par\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}b\\par}")
        << "1.\ta\nmore\n2.\tb";
    // The final paragraph is labelled even though no \par closes it.
    QTest::newRow("last paragraph without par")
        << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}Solo}") << "1.\tSolo";
    // The shown text puts the table's single cell on its own line, with line breaks before and
    // after it.
    QTest::newRow("in a table cell") << QByteArray(
        "{\\rtf1\\trowd\\cellx2000\\pard\\intbl{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}Celda\\cell\\row}")
                                     << "\n1.\tCelda\n";
    // Unicode escapes inside \pntxtb take part in the label text.
    QTest::newRow("numbering text in unicode")
        << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb \\u167?}{\\pntxta .}}a\\par}")
        << QString::fromUtf8("§1.\ta");
}

void tst_RtfNumbering::labels()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readText(rtf), text);
}

// Paragraphs of the list table's lists are items of lists, which keep them
// together across other paragraphs; a list Qt cannot count (from 5) keeps
// its labels as text. Saved and read again, they are the same.
void tst_RtfNumbering::listTableItems()
{
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/rtf/kept/lo-lists.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(file.readAll(), cursor));
    // Blocks 0 to 8 in order: a heading, two bullets, a nested item, a heading, then Abrir, Con
    // cuidado, Cerrar and Desde cinco.
    const QString shown = QString::fromUtf16(u"Compras:\n\u2022\tPan\n\u2022\tLeche\n\u25E6\tDesnatada\nPasos:\n"
                                             u"1.\tAbrir\na)\tCon cuidado\n2.\tCerrar\n5.\tDesde cinco");
    QCOMPARE(shownText(document), shown);
    const auto list = [&](int block) { return document.findBlockByNumber(block).textList(); };
    // Pan and Leche share one list, and the nested Desnatada is in a different list.
    QVERIFY(list(1) && list(1) == list(2) && list(3) && list(3) != list(1));
    // Abrir and Cerrar stay in one list although the nested item lies between them.
    QVERIFY(list(5) && list(5) == list(7) && list(6) && list(6) != list(5));
    QVERIFY(!list(8));
    // The bullet is not in the block's text; it comes from the block's list, so the label is not
    // stored twice.
    QCOMPARE(document.findBlockByNumber(1).text(), QStringLiteral("Pan"));

    QTextDocument again;
    QTextCursor againCursor(&again);
    // Round trip: the reader must rebuild the same labels from what RtfWriter produced.
    QVERIFY(RtfReader::insert(RtfWriter::write(&document), againCursor));
    QCOMPARE(shownText(again), shown);
}

QTEST_MAIN(tst_RtfNumbering)
#include "tst_rtfnumbering.moc"
