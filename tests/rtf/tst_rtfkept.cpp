// What a document holds beyond its visible text survives reading and
// writing: its page, and (below) the parts the window does not show.

#include "rtf/PageSetup.h"
#include "rtf/RtfKeptParts.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The six fixtures that LibreOffice converts in libreOfficeReadsWhatWasKept; each name without its
// extension also names the .fodt file that the conversion writes.
const QStringList KeptFixtures = {"lo-a4.rtf",          "lo-headers.rtf",         "word-landscape.rtf",
                                  "word-notes.rtf",     "abiword-footnote.rtf",  "abiword-sections.rtf"};

// What LibreOffice made of a document, from its flat ODF: the first page's
// size and margins, headers and footers with their text, notes,
// annotations, bookmarks and fields.
QStringList structure(const QString &flatOdf)
{
    // Strips every tag and collapses runs of whitespace, so a part's text compares apart from its
    // markup: "<text:p>Nota <text:span>final</text:span></text:p>" becomes "Nota final".
    const auto words = [](QString xml) {
        return xml.remove(QRegularExpression(QStringLiteral("<[^>]+>"))).simplified();
    };
    QStringList found;
    // Only the first page layout that gives a page width is read. When there is none, all seven
    // values come out empty on both sides of the comparison.
    const QRegularExpression page(QStringLiteral("<style:page-layout-properties [^>]*fo:page-width[^>]*>"));
    const QString first = page.match(flatOdf).captured(0);
    QStringList pageWords;
    for (const char *attribute : {"fo:page-width", "fo:page-height", "fo:margin-left", "fo:margin-right",
                                  "fo:margin-top", "fo:margin-bottom", "style:print-orientation"}) {
        // A missing attribute adds an empty string rather than nothing, so each value keeps its
        // place in the joined "page" line.
        pageWords.append(QRegularExpression(QLatin1String(attribute) + QStringLiteral("=\"([^\"]*)\""))
                             .match(first)
                             .captured(1));
    }
    found.append(QStringLiteral("page ") + pageWords.join(u' '));
    // The \1 backreference makes the closing tag match the opening name, including the -first and
    // -left variants. The lazy .*? with DotMatchesEverythingOption stops at the nearest closing
    // tag, even across lines.
    const QRegularExpression part(QStringLiteral("<(style:(?:header|footer)(?:-first|-left)?|text:note|office:annotation)(?: [^>]*)?>(.*?)</\\1>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    // Matches come in document order, so the order of headers, footers, notes and annotations is
    // compared as well as their text.
    for (auto it = part.globalMatch(flatOdf); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found.append(match.captured(1) + QStringLiteral(": ") + words(match.captured(2)));
    }
    // Only counts are compared, not positions. The trailing space in "<text:bookmark-start " and
    // "<text:a " keeps longer tag names from being counted; a line reads like "<text:date1".
    for (const char *tag : {"<text:bookmark-start ", "<text:page-number", "<text:date", "<text:a "})
        found.append(QLatin1String(tag) + QString::number(flatOdf.count(QLatin1String(tag))));
    return found;
}

// Builds the path from the TARVELIN_TEST_DATA macro by joining string literals. It returns an
// empty array when the file cannot be opened.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/rtf/kept/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the RTF into a new, empty document through a cursor at its start. The result of insert is
// ignored here; the comparisons that follow show any failure.
std::unique_ptr<QTextDocument> read(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    RtfReader::insert(rtf, cursor);
    return document;
}

// Values are twips, twentieths of a point: pageLayoutForPrinting expects 1134 to become 56.7 pt.
PageSetup page(int width, int height, int left, int right, int top, int bottom, int gutter = 0, bool landscape = false)
{
    PageSetup setup;
    setup.paperWidth = width;
    setup.paperHeight = height;
    setup.leftMargin = left;
    setup.rightMargin = right;
    setup.topMargin = top;
    setup.bottomMargin = bottom;
    setup.gutter = gutter;
    setup.landscape = landscape;
    return setup;
}

// Writes one comparable line, for example "15840x12240 margins 1440 1440 1800 1800 gutter 360
// landscape". The order is left, right, top, bottom; "none" means no page was found.
QString describe(const std::optional<PageSetup> &setup)
{
    if (!setup)
        return QStringLiteral("none");
    return QStringLiteral("%1x%2 margins %3 %4 %5 %6 gutter %7%8")
        .arg(setup->paperWidth)
        .arg(setup->paperHeight)
        .arg(setup->leftMargin)
        .arg(setup->rightMargin)
        .arg(setup->topMargin)
        .arg(setup->bottomMargin)
        .arg(setup->gutter)
        .arg(setup->landscape ? QStringLiteral(" landscape") : QString());
}

} // namespace

// Registers PageSetup with the meta-type system, which it needs before it can be a QTest data
// column and be fetched with QFETCH.
Q_DECLARE_METATYPE(PageSetup)

class tst_RtfKept : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each slot as a test, and a slot ending in _data supplies the rows for the slot
    // of the same name.
    void pageSetupReadAndWritten_data();
    void pageSetupReadAndWritten();
    void pastedPieceKeepsThePage();
    void pageLayoutForPrinting_data();
    void pageLayoutForPrinting();
    void newDocumentPaper_data();
    void newDocumentPaper();
    void keptThroughEditAndSave_data();
    void keptThroughEditAndSave();
    void shownInTheText_data();
    void shownInTheText();
    void fieldsWrittenAsFields();
    void keptFontsAndColoursRenumbered();
    void deletedMarkTakesItsFootnote();
    void manyGroupsInARowAllKept();
    void pastedPieceBringsNotesNotHeaders();
    void libreOfficeReadsWhatWasKept();
};

void tst_RtfKept::pageSetupReadAndWritten_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("LibreOffice A4, document and section words")
        << fixture(QStringLiteral("lo-a4.rtf")) << "11906x16838 margins 1134 1134 1134 1134 gutter 0";
    QTest::newRow("Word landscape with gutter")
        << fixture(QStringLiteral("word-landscape.rtf")) << "15840x12240 margins 1440 1440 1800 1800 gutter 360 landscape";
    QTest::newRow("AbiWord: the first section's page, not the second's")
        << fixture(QStringLiteral("abiword-sections.rtf")) << "12240x15840 margins 1440 1440 1440 1440 gutter 0";
    // \paperw/\paperh are overridden by \pgwsxn/\pghsxn. The expected left and right margins of
    // 1800 and bottom of 1440 are what the reader gives when no margin word appears; only the top
    // comes from \margtsxn567.
    QTest::newRow("section words override the document's")
        << QByteArray("{\\rtf1\\ansi\\paperw12240\\paperh15840\\sectd\\pgwsxn11906\\pghsxn16838\\margtsxn567 x\\par}")
        << "11906x16838 margins 1800 1800 567 1440 gutter 0";
    // Without page words no setup is found, and pageSetupReadAndWritten then expects no \paperw in
    // the saved file.
    QTest::newRow("none given") << QByteArray("{\\rtf1\\ansi Hola\\par}") << "none";
    // The row expects these clamps: width -5 is raised to 144, height 999999999 is cut to 126720,
    // margin -20 is raised to 0 and margin 99999999 is cut to 31680.
    QTest::newRow("absurd sizes are bounded")
        << QByteArray("{\\rtf1\\ansi\\paperw-5\\paperh999999999\\margl-20\\margr99999999 x\\par}")
        << "144x126720 margins 0 31680 1440 1440 gutter 0";
}

// The round trip reads, compares, writes, reads the written bytes and compares again, so writer
// and reader must agree on every page value.
void tst_RtfKept::pageSetupReadAndWritten()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    const auto document = read(rtf);
    QCOMPARE(describe(PageSetup::of(document.get())), expected);

    const QByteArray saved = RtfWriter::write(document.get());
    // The temporary document from read(saved) lives until the end of the full expression, so
    // PageSetup::of gets a valid pointer.
    QCOMPARE(describe(PageSetup::of(read(saved).get())), expected);
    QCOMPARE(saved.contains("\\paperw"), expected != QLatin1String("none"));
}

// A piece of another document pasted in brings its text, not its page.
void tst_RtfKept::pastedPieceKeepsThePage()
{
    // The page comes from lo-a4.rtf; the landscape file is inserted at its end, and its page words
    // must not replace that page.
    auto document = read(fixture(QStringLiteral("lo-a4.rtf")));
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::End);
    QVERIFY(RtfReader::insert(fixture(QStringLiteral("word-landscape.rtf")), cursor));
    QVERIFY(document->toPlainText().contains(QStringLiteral("Carta apaisada")));
    QCOMPARE(describe(PageSetup::of(document.get())), QStringLiteral("11906x16838 margins 1134 1134 1134 1134 gutter 0"));

    // A selection is a piece as well: it goes without the page.
    QVERIFY(!RtfWriter::write(document.get(), 0, 5).contains("\\paperw"));
}

// Margins are expected in points, twips / 20, and QMarginsF takes left, top, right, bottom.
void tst_RtfKept::pageLayoutForPrinting_data()
{
    QTest::addColumn<PageSetup>("setup");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QMarginsF>("margins");

    QTest::newRow("A4 with 2 cm margins") << page(11906, 16838, 1134, 1134, 1134, 1134) << int(QPageSize::A4)
                                          << int(QPageLayout::Portrait) << QMarginsF(56.7, 56.7, 56.7, 56.7);
    // The gutter joins the left margin: (1440 + 360) / 20 = 90 on the left, 1800 / 20 = 90 at top
    // and bottom, and 1440 / 20 = 72 on the right.
    QTest::newRow("Letter landscape, gutter on the left")
        << page(15840, 12240, 1440, 1440, 1800, 1800, 360, true) << int(QPageSize::Letter)
        << int(QPageLayout::Landscape) << QMarginsF(90, 90, 72, 90);
    // The landscape flag is false, but width 16838 > height 11906, so a landscape A4 page is
    // expected.
    QTest::newRow("wider than high without the word") << page(16838, 11906, 720, 720, 720, 720) << int(QPageSize::A4)
                                                       << int(QPageLayout::Landscape) << QMarginsF(36, 36, 36, 36);
}

// Compares tenths of a point after rounding, so that 56.7 and 56.69999 both become 567 and
// conversion noise does not fail the test.
void tst_RtfKept::pageLayoutForPrinting()
{
    QFETCH(PageSetup, setup);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(QMarginsF, margins);
    const QPageLayout layout = setup.pageLayout();
    QCOMPARE(int(layout.pageSize().id()), paper);
    QCOMPARE(int(layout.orientation()), orientation);
    const QMarginsF got = layout.margins(QPageLayout::Point);
    QCOMPARE(qRound(got.left() * 10), qRound(margins.left() * 10));
    QCOMPARE(qRound(got.top() * 10), qRound(margins.top() * 10));
    QCOMPARE(qRound(got.right() * 10), qRound(margins.right() * 10));
    QCOMPARE(qRound(got.bottom() * 10), qRound(margins.bottom() * 10));
}

// A valid printer paper is used as it is, such as Legal at 12240x20160. A default QPageSize() is
// invalid, stands for no printer here, and lets the locale choose: A4 for Spain, Letter for Mexico
// and the United States.
void tst_RtfKept::newDocumentPaper_data()
{
    QTest::addColumn<QPageSize>("printerPaper");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("printer's A4") << QPageSize(QPageSize::A4) << QLocale(QLocale::Spanish, QLocale::Mexico) << 11906
                                  << 16838;
    QTest::newRow("printer's Legal") << QPageSize(QPageSize::Legal) << QLocale(QLocale::Spanish, QLocale::Spain)
                                     << 12240 << 20160;
    QTest::newRow("no printer in Spain") << QPageSize() << QLocale(QLocale::Spanish, QLocale::Spain) << 11906
                                         << 16838;
    QTest::newRow("no printer in Mexico") << QPageSize() << QLocale(QLocale::Spanish, QLocale::Mexico) << 12240
                                          << 15840;
    QTest::newRow("no printer in the United States")
        << QPageSize() << QLocale(QLocale::English, QLocale::UnitedStates) << 12240 << 15840;
}

// Whatever the paper, a new document is expected to have a 1800-twip left margin and a 1440-twip
// top margin.
void tst_RtfKept::newDocumentPaper()
{
    QFETCH(QPageSize, printerPaper);
    QFETCH(QLocale, locale);
    QFETCH(int, width);
    QFETCH(int, height);
    const PageSetup setup = PageSetup::forPaper(printerPaper, locale);
    QCOMPARE(setup.paperWidth, width);
    QCOMPARE(setup.paperHeight, height);
    QCOMPARE(setup.leftMargin, 1800);
    QCOMPARE(setup.topMargin, 1440);
}

// Each snippet is exact bytes of the saved file and must occur exactly once, which catches both a
// lost part and a part written twice.
void tst_RtfKept::keptThroughEditAndSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArrayList>("kept");

    QTest::newRow("LibreOffice headers and footer")
        << "lo-headers.rtf"
        << QByteArrayList{"{\\info{\\title Informe}{\\author Ana}",
                          "\\titlepg\\headery567{\\header\\pard\\plain \\s17",
                          "{\\loch Cabecera izquierda}\\cell",
                          "{\\headerf\\pard\\plain \\s17\\qc",
                          "{\\footer\\pard",
                          "{\\field{\\*\\fldinst  PAGE }{\\fldrslt \\loch 2}}",
                          "{\\*\\ftnsep\\chftnsep}"};
    QTest::newRow("Word footnote, endnote, annotation, bookmark")
        << "word-notes.rtf"
        << QByteArrayList{"\\chftn {\\footnote \\ltrpar",
                          "Nota al pie de Word.}}",
                          "{\\footnote \\ftnalt",
                          "Nota final.}}",
                          "{\\*\\bkmkstart marca}{\\*\\atrfstart 1}",
                          "{\\*\\atrfend 1}{\\*\\bkmkend marca}{\\*\\atnid AU}{\\*\\atnauthor Autor}\\chatn {\\*\\annotation",
                          "{ Revisar esto.}}",
                          "{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af2 \\ltrch\\fcs0  PAGE }}{\\fldrslt }}",
                          "{\\*\\aftnsep "};
    QTest::newRow("AbiWord footnote")
        << "abiword-footnote.rtf"
        << QByteArrayList{"\\chftn {\\*\\footnote\\pard\\plain", "Nota de AbiWord.}}"};
}

// Each kept part is written once, as it came, after text was typed at the
// start and at the end; saving what was saved writes the same again.
void tst_RtfKept::keptThroughEditAndSave()
{
    QFETCH(QString, name);
    QFETCH(QByteArrayList, kept);
    const auto document = read(fixture(name));
    QTextCursor cursor(document.get());
    // A new cursor sits at position 0, so this text goes before everything read. The cursor then
    // moves to the end for the second insert.
    cursor.insertText(QStringLiteral("Al principio. "));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" Al final."));

    const QByteArray saved = RtfWriter::write(document.get());
    for (const QByteArray &part : kept)
        QVERIFY2(saved.count(part) == 1, QByteArray(part + " is not once in\n" + saved).constData());
    QVERIFY(saved.contains("Al principio. "));

    // Reading the saved bytes and writing them again must give identical bytes. This checks that
    // the output is stable, not only that it contains the parts.
    const QByteArray again = RtfWriter::write(read(saved).get());
    QCOMPARE(again, saved);
}

// In the expected text each U+FFFC stands for one keeper or footnote mark. The labels list, in
// document order, has "1" and "2" for the two notes and empty labels for keepers that draw no
// number.
void tst_RtfKept::shownInTheText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("Word notes") << "word-notes.rtf"
                                << QString::fromUtf16(u"Primera frase\uFFFC y una final\uFFFC.\n\uFFFCComentado\uFFFC el "
                                                      u"13/12/2026 en ejemplo, p\u00E1gina \uFFFC")
                                << QStringList{"1", "2", "", "", ""};
    QTest::newRow("AbiWord footnote") << "abiword-footnote.rtf"
                                      << QString::fromUtf16(u"Texto con nota\uFFFC y sigue.") << QStringList{"1"};
    QTest::newRow("headers are not in the body") << "lo-headers.rtf" << "Texto del cuerpo." << QStringList{};
}

// Field results and footnote marks show; what is kept takes one character
// each, which draws its label.
void tst_RtfKept::shownInTheText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, labels);
    const auto document = read(fixture(name));
    // toRawText keeps object replacement characters and U+2029 paragraph separators as stored; the
    // separators become \n to match the row's text.
    QCOMPARE(document->toRawText().replace(QChar::ParagraphSeparator, u'\n'), text);
    QStringList found;
    // Walks every fragment of every block. A keeper is recognised only by its character format,
    // and its label is a string property of that format.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (RtfKeptParts::isKeeper(format))
                found.append(format.stringProperty(RtfKeptParts::KeeperLabel));
        }
    }
    QCOMPARE(found, labels);
    // When a keeper character exists, the layout must have a handler registered for the keeper
    // object type, so that the character has something to draw its label.
    if (!labels.isEmpty()) {
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        QVERIFY(layout->handlerForObject(RtfKeptParts::KeeperObject));
    }
}

void tst_RtfKept::fieldsWrittenAsFields()
{
    const auto document = read(fixture(QStringLiteral("word-notes.rtf")));
    // Typing inside the date's result keeps it a field.
    const int date = document->toRawText().indexOf(QStringLiteral("13/12"));
    QTextCursor cursor(document.get());
    cursor.setPosition(date + 2);
    cursor.insertText(QStringLiteral("-"));
    const QByteArray saved = RtfWriter::write(document.get());
    // Times New Roman, the file's font 0, is the saved file's font 2.
    QVERIFY2(saved.contains("{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af2 \\ltrch\\fcs0  DATE \\\\@ \"dd/MM/yyyy\" }}"
                            "{\\fldrslt {"),
             saved.constData());
    // Searching from the DATE instruction makes sure the edited result ("13-/12...") is found
    // inside this field, not somewhere earlier in the file.
    const qsizetype result = saved.indexOf("DATE");
    QVERIFY(saved.indexOf("13-/12/2026}}", result) > result);
    // The date, the link, the page number, and the one inside the annotation.
    QCOMPARE(saved.count("{\\field"), 4);
    QCOMPARE(saved.count("HYPERLINK \"http://example.org/\""), 1);
}

// The header's Liberation Sans and red, and the footnote's Times New Roman,
// are the saved file's own numbers for them.
void tst_RtfKept::keptFontsAndColoursRenumbered()
{
    const auto document = read(fixture(QStringLiteral("lo-headers.rtf")));
    QTextCursor cursor(document.get());
    QVERIFY(RtfReader::insert(fixture(QStringLiteral("abiword-footnote.rtf")), cursor));
    const QByteArray saved = RtfWriter::write(document.get());
    const auto fontNumber = [&](const char *family) {
        // Matches a font table entry such as {\f3\fswiss\fcharset0 Liberation Sans;} and captures
        // its number, here 3.
        const QRegularExpression entry(QStringLiteral("\\{\\\\f(\\d+)\\\\f[a-z]+\\\\fcharset0 %1;\\}").arg(QLatin1String(family)));
        return QRegularExpression(entry).match(QString::fromLatin1(saved)).captured(1);
    };
    const QString sans = fontNumber("Liberation Sans");
    const QString times = fontNumber("Times New Roman");
    QVERIFY2(!sans.isEmpty() && !times.isEmpty() && sans != times, saved.constData());
    const qsizetype red = saved.indexOf("\\red255\\green0\\blue0;");
    QVERIFY(red > 0);
    // The colour number is the count of semicolons between the start of the colour table and the
    // red entry. In "{\colortbl;\red0\green0\blue0;\red255\green0\blue0;" two precede red, so it
    // is \cf2.
    const QString redNumber = QString::number(saved.left(red).count(';') - saved.left(saved.indexOf("{\\colortbl")).count(';'));
    // Both pasted documents brought their own tables, so the header text must use the numbers of
    // the merged tables, not the ones from lo-headers.rtf.
    QVERIFY2(saved.contains(QStringLiteral("\\loch\\f%1\\cf%2\\fs20{\\loch Cabecera derecha}").arg(sans, redNumber).toLatin1()),
             saved.constData());
    QVERIFY2(saved.contains(QStringLiteral("{\\f%1\\fs20  Nota de AbiWord.}").arg(times).toLatin1()), saved.constData());
}

// Groups in a row join a keeper a few at a time, so that a file of many
// bookmarks costs memory in proportion; each is written back once.
void tst_RtfKept::manyGroupsInARowAllKept()
{
    // Builds 100 consecutive bookmark groups between the characters "a" and "z".
    QByteArray rtf("{\\rtf1 a");
    for (int i = 0; i < 100; ++i)
        rtf += "{\\*\\bkmkstart b" + QByteArray::number(i) + "}";
    rtf += "z}";
    const auto document = read(rtf);
    // Twelve keeper characters, not one per group: consecutive groups share keepers, a few per
    // character.
    QCOMPARE(document->toRawText().count(QChar::ObjectReplacementCharacter), 12);
    const QByteArray saved = RtfWriter::write(document.get());
    for (int i = 0; i < 100; ++i)
        QCOMPARE(saved.count(QByteArray("{\\*\\bkmkstart b" + QByteArray::number(i) + "}")), 1);
    // The last bookmark is written before "z", so the groups keep their place relative to the
    // text.
    QVERIFY(saved.indexOf("b99}") < saved.indexOf("z}"));
}

void tst_RtfKept::deletedMarkTakesItsFootnote()
{
    const auto document = read(fixture(QStringLiteral("word-notes.rtf")));
    // The first object character in word-notes.rtf is the footnote mark. Deleting it must drop
    // that footnote's text and leave the endnote.
    const int mark = document->toRawText().indexOf(QChar::ObjectReplacementCharacter);
    QTextCursor cursor(document.get());
    cursor.setPosition(mark);
    cursor.deleteChar();
    const QByteArray saved = RtfWriter::write(document.get());
    QVERIFY(!saved.contains("Nota al pie de Word."));
    QVERIFY(saved.contains("Nota final."));
}

void tst_RtfKept::pastedPieceBringsNotesNotHeaders()
{
    // Two documents are pasted at the end of lo-a4.rtf. The headers and the \info title of
    // lo-headers.rtf must stay out, while the footnote of the second paste comes along.
    auto document = read(fixture(QStringLiteral("lo-a4.rtf")));
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::End);
    QVERIFY(RtfReader::insert(fixture(QStringLiteral("lo-headers.rtf")), cursor));
    QVERIFY(RtfReader::insert(fixture(QStringLiteral("abiword-footnote.rtf")), cursor));
    const QByteArray saved = RtfWriter::write(document.get());
    QVERIFY(!saved.contains("Cabecera"));
    QVERIFY(!saved.contains("Informe"));
    QVERIFY(saved.contains("Nota de AbiWord."));
}

// LibreOffice reads the page, headers, footers, notes, annotations,
// bookmarks and fields of what was saved as it reads them in the original.
// Skipped where LibreOffice is not installed (it is no build dependency).
void tst_RtfKept::libreOfficeReadsWhatWasKept()
{
    // Looks the executable up on PATH; an empty result means there is nothing to compare with.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    // Everything, including the converted files and the LibreOffice profile, lives in a folder
    // that is removed when dir is destroyed.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("original"));
    QDir(dir.path()).mkpath(QStringLiteral("saved"));
    QStringList originals;
    QStringList saved;
    for (const QString &name : KeptFixtures) {
        originals.append(QStringLiteral(TARVELIN_TEST_DATA "/rtf/kept/") + name);
        QFile file(dir.filePath(QStringLiteral("saved/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RtfWriter::write(read(fixture(name)).get()));
        saved.append(file.fileName());
    }
    // Each set is converted by one LibreOffice run into its own odf folder. Both runs use a
    // profile inside the temporary folder, passed with -env:UserInstallation.
    for (const auto &[folder, files] : {std::pair{QStringLiteral("original"), originals}, std::pair{QStringLiteral("saved"), saved}}) {
        QProcess convert;
        convert.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fodt"),
                                           QStringLiteral("--outdir"), dir.filePath(folder + QStringLiteral("/odf"))}
                               + files);
        // Allows 150 seconds per run; a run that does not finish in time fails the test.
        QVERIFY(convert.waitForFinished(150000));
    }
    for (const QString &name : KeptFixtures) {
        // completeBaseName turns "lo-a4.rtf" into "lo-a4", and the converted file is "lo-a4.fodt".
        const QString flat = QFileInfo(name).completeBaseName() + QStringLiteral(".fodt");
        QFile original(dir.filePath(QStringLiteral("original/odf/") + flat));
        QFile again(dir.filePath(QStringLiteral("saved/odf/") + flat));
        QVERIFY2(original.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly), qPrintable(name));
        const QStringList expected = structure(QString::fromUtf8(original.readAll()));
        QStringList got = structure(QString::fromUtf8(again.readAll()));
        // A page number field shows the page LibreOffice counted when it read the file.
        QCOMPARE(got.replaceInStrings(QRegularExpression(QStringLiteral("P\u00E1gina \\d")), QStringLiteral("P\u00E1gina #")),
                 QStringList(expected).replaceInStrings(QRegularExpression(QStringLiteral("P\u00E1gina \\d")), QStringLiteral("P\u00E1gina #")));
    }
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_RtfKept)
#include "tst_rtfkept.moc"
