// Finding words, counting displayed lines, printing and embedding pictures in
// the rich-text control.

#include "platform/RichTextBox.h"
#include "support/PdfText.h"

#include <QImage>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// Returns an empty string when the image cannot be saved; callers check for that before using the
// path.
QString writeSolidBitmap(const QTemporaryDir &dir, const QString &name, QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, "BMP") ? path : QString();
}

void select(RichTextBox &box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

// Adds fragment lengths rather than counting fragments, since adjacent characters sharing one
// image format form one fragment and must still count one picture each.
int pictureCount(const QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat() ? it.fragment().length() : 0;
    }
    return count;
}

} // namespace

// m_dir holds the bitmaps and PDFs; the print tests reuse one file name and overwrite it.
class tst_RichTextSearchPrint : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findKeepsSelectionWhenNothingFound();
    void findRaisesSelChange();
    void lineFromChar_data();
    void lineFromChar();
    void lineFromCharFollowsWrappingWidth();
    void print_data();
    void print();
    void printFailsOnUnwritableOutput();
    void insertPicture();
    void insertPictureRejectsUnreadableFiles_data();
    void insertPictureRejectsUnreadableFiles();

private:
    QTemporaryDir m_dir;
};

// Taken together, the rows show that find matches whole words regardless of case. It searches
// inside the selection when there is one, and otherwise the whole text wherever the caret is. On
// success it selects the match as written in the text.
void tst_RichTextSearchPrint::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart"); // -1: no selection, cursor at the end
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("selectedAfter");

    const QString house = QStringLiteral("La Casa blanca");
    QTest::newRow("any case") << house << -1 << 0 << "casa" << 3 << "Casa";
    QTest::newRow("upper-case word") << house << -1 << 0 << "BLANCA" << 8 << "blanca";
    QTest::newRow("first word") << house << -1 << 0 << "la" << 0 << "La";
    // "cas" is only part of "Casa", so nothing is found.
    QTest::newRow("part of a word") << house << -1 << 0 << "cas" << -1 << "";
    QTest::newRow("empty word") << house << -1 << 0 << "" << -1 << "";
    QTest::newRow("whole text although cursor is past the word") << house << 10 << 0 << "casa" << 3 << "Casa";
    QTest::newRow("again inside the match") << house << 3 << 4 << "casa" << 3 << "Casa";
    QTest::newRow("other word outside selection") << house << 3 << 4 << "blanca" << -1 << "Casa";
    // The selection is "sa ca" (offsets 2 to 6); the second "casa" starts inside it at 5 but ends
    // at 8, past its end, so it does not count and the selection stays.
    QTest::newRow("match reaching past selection") << QStringLiteral("casa casa") << 2 << 5 << "casa" << -1 << "sa ca";
    // "casas" contains "casa" but is a longer word; the match is the standalone word at 6.
    QTest::newRow("skips longer words") << QStringLiteral("casas casa") << -1 << 0 << "casa" << 6 << "casa";
    QTest::newRow("before punctuation") << QStringLiteral("mi casa, tu casa") << -1 << 0 << "casa" << 3 << "casa";
    // The paragraph break counts as one character: "uno" is 0 to 2, the break 3, "dos " 4 to 7,
    // and "tres" starts at 8.
    QTest::newRow("later paragraph") << QStringLiteral("uno\ndos tres") << -1 << 0 << "tres" << 8 << "tres";
    // Case is ignored for accented letters too: "árbol" finds "ÁRBOL" at 11.
    QTest::newRow("accented") << QStringLiteral("la canción ÁRBOL") << -1 << 0 << "árbol" << 11 << "ÁRBOL";
    // A phrase with a space is matched as a whole and selected as it appears.
    QTest::newRow("two words") << house << -1 << 0 << "casa blanca" << 3 << "Casa blanca";
}

void tst_RichTextSearchPrint::find()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, word);
    QFETCH(int, expected);
    QFETCH(QString, selectedAfter);

    RichTextBox box;
    box.setText(text);
    if (selStart >= 0)
        select(box, selStart, selLength);

    QCOMPARE(box.find(word), expected);
    QCOMPARE(box.selText(), selectedAfter);
    if (expected >= 0)
        QCOMPARE(box.selStart(), expected);
}

void tst_RichTextSearchPrint::findKeepsSelectionWhenNothingFound()
{
    RichTextBox box;
    box.setText(QStringLiteral("uno dos tres"));
    select(box, 4, 3);
    // A failed search returns -1 and leaves the selection exactly as it was.
    QCOMPARE(box.find(QStringLiteral("cuatro")), -1);
    QCOMPARE(box.selStart(), 4);
    QCOMPARE(box.selLength(), 3);
}

void tst_RichTextSearchPrint::findRaisesSelChange()
{
    RichTextBox box;
    box.setText(QStringLiteral("uno dos tres"));
    QSignalSpy changes(&box, &RichTextBox::selChange);
    // Moving the selection from within find must emit selChange.
    QCOMPARE(box.find(QStringLiteral("dos")), 4);
    QVERIFY(!changes.isEmpty());
}

void tst_RichTextSearchPrint::lineFromChar_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");

    // "uno" | "aaaa bbbb cccc dddd" wrapped at 10 columns | "" | "fin"
    QTest::newRow("first character") << 0 << 0;
    QTest::newRow("end of first paragraph") << 3 << 0;
    QTest::newRow("start of wrapped paragraph") << 4 << 1;
    QTest::newRow("second displayed line of it") << 4 + 10 << 2;
    QTest::newRow("last displayed line of it") << 4 + 18 << 2;
    QTest::newRow("empty paragraph") << 24 << 3;
    QTest::newRow("last paragraph") << 25 << 4;
    QTest::newRow("past the end") << 500 << 4;
    QTest::newRow("negative") << -3 << 0;
}

void tst_RichTextSearchPrint::lineFromChar()
{
    QFETCH(int, position);
    QFETCH(int, line);

    RichTextBox box;
    // A monospaced font and a fixed column width make the wrap points independent of screen and
    // font metrics.
    box.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    box.document()->setDefaultFont(box.font());
    box.setLineWrapMode(QTextEdit::FixedColumnWidth);
    box.setLineWrapColumnOrWidth(10);
    box.setText(QStringLiteral("uno\naaaa bbbb cccc dddd\n\nfin"));
    QCOMPARE(box.getLineFromChar(position), line);
}

// Forty repetitions of "palabra " form one long paragraph. characterCount includes a final
// paragraph separator, so -2 lands on the last letter of "fin".
void tst_RichTextSearchPrint::lineFromCharFollowsWrappingWidth()
{
    RichTextBox box;
    box.resize(600, 400);
    QString paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += QStringLiteral("palabra ");
    box.setText(paragraph + QStringLiteral("\nfin"));
    const int end = box.document()->characterCount() - 2;

    // setRightMargin sets the width the text wraps at: 2000 wraps narrower than 20000, so the same
    // character falls on a later displayed line.
    box.setRightMargin(20000);
    const int wide = box.getLineFromChar(end);
    box.setRightMargin(2000);
    const int narrow = box.getLineFromChar(end);
    QVERIFY2(wide >= 1 && narrow > wide, qPrintable(QStringLiteral("%1 / %2").arg(wide).arg(narrow)));
}

// In "Primera línea\nSegunda línea\nTercera" each break is one character, so "Segunda" is 14 to 20
// and 22 to 31 covers "línea", the break and "Terc". With a selection only it is printed,
// otherwise the whole text.
void tst_RichTextSearchPrint::print_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");

    // "Primera línea" / "Segunda línea" / "Tercera"
    QTest::newRow("nothing selected") << 0 << 0 << QStringList{"Primera", "Segunda", "Tercera"} << QStringList{};
    QTest::newRow("one word") << 14 << 7 << QStringList{"Segunda"} << QStringList{"Primera", "línea", "Tercera"};
    QTest::newRow("across paragraphs") << 22 << 10 << QStringList{"línea", "Terc"}
                                       << QStringList{"Primera", "Segunda", "Tercera"};
}

void tst_RichTextSearchPrint::print()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);

    RichTextBox box;
    box.setText(QStringLiteral("Primera línea\nSegunda línea\nTercera"));
    select(box, selStart, selLength);
    // The HTML and the selection length are compared after printing to show that selPrint leaves
    // the box as it was.
    const QString before = box.toHtml();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("print.pdf")));
    QVERIFY(box.selPrint(&printer));

    // pdfText extracts the text of the written PDF so the test can check which words were printed.
    const QString text = pdfText(printer.outputFileName());
    for (const QString &word : printed)
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" missing from: ") + text));
    for (const QString &word : notPrinted)
        QVERIFY2(!text.contains(word), qPrintable(word + QStringLiteral(" printed in: ") + text));
    QCOMPARE(box.toHtml(), before);
    QCOMPARE(box.selLength(), selLength);
}

void tst_RichTextSearchPrint::printFailsOnUnwritableOutput()
{
    RichTextBox box;
    box.setText(QStringLiteral("texto"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("no/such/folder/print.pdf")));
    // selPrint returns false both when the PDF cannot be written and when no printer is given.
    QVERIFY(!box.selPrint(&printer));
    QVERIFY(!box.selPrint(nullptr));
}

// A 48x32 red bitmap goes in at the caret; the selected text is kept, not replaced.
void tst_RichTextSearchPrint::insertPicture()
{
    const QString red = writeSolidBitmap(m_dir, QStringLiteral("red.bmp"), Qt::red, QSize(48, 32));
    QVERIFY(!red.isEmpty());

    RichTextBox box;
    box.resize(400, 300);
    box.setText(QStringLiteral("antes después"));
    select(box, 6, 3); // "des": the picture goes in at the cursor, the text stays
    QVERIFY(box.insertPicture(red));

    QCOMPARE(box.text(), QStringLiteral("antes des") + QChar::ObjectReplacementCharacter + QStringLiteral("pués"));
    QCOMPARE(pictureCount(box.document()), 1);
    QCOMPARE(box.selLength(), 0);
    // The selection ends at 6 + 3 = 9, the picture takes offset 9, and the caret ends after it at
    // 10.
    QCOMPARE(box.selStart(), 10);

    // It shows: the red pixels of the picture are on screen.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shown = box.viewport()->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            redPixels += shown.pixelColor(x, y) == QColor(Qt::red);
    }
    // Exactly 48*32 pure red pixels means the picture is drawn unscaled and nothing else on screen
    // is red.
    QCOMPARE(redPixels, 48 * 32);

    // It prints, also when only the part holding it is selected.
    for (const auto &[start, length, images] : {std::tuple{0, 0, 1}, {8, 2, 1}, {0, 5, 0}}) {
        // For each row: no selection prints the picture, offsets 8 to 9 cover 's' and the picture,
        // and 0 to 4 covers only "antes", leaving it out.
        select(box, start, length);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("picture.pdf")));
        QVERIFY(box.selPrint(&printer));
        QCOMPARE(pdfImageCount(printer.outputFileName()), images);
    }
}

void tst_RichTextSearchPrint::insertPictureRejectsUnreadableFiles_data()
{
    QTest::addColumn<QString>("path");

    // A file with a .bmp name whose content is not an image; the name alone is not enough for it
    // to be accepted.
    QFile text(m_dir.filePath(QStringLiteral("text.bmp")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a bitmap at all");
    text.close();

    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.bmp"));
    QTest::newRow("not a picture") << text.fileName();
    QTest::newRow("folder") << m_dir.path();
    // An empty path fails as well.
    QTest::newRow("empty path") << QString();
}

void tst_RichTextSearchPrint::insertPictureRejectsUnreadableFiles()
{
    QFETCH(QString, path);
    RichTextBox box;
    box.setText(QStringLiteral("texto"));
    // insertPicture reports false and the text is unchanged.
    QVERIFY(!box.insertPicture(path));
    QCOMPARE(box.text(), QStringLiteral("texto"));
}

QTEST_MAIN(tst_RichTextSearchPrint)
#include "tst_richtextsearchprint.moc"
