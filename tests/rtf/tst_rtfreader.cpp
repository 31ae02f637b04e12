/*
 * Exercises RtfReader on RTF built in the tests and on fixture files. The areas covered are RTF
 * detection, shown text, character and paragraph formats, tab stops, pictures, inserting over a
 * selection, bounded behaviour on extreme input, and hyperlinks. Each data function pairs RTF with
 * expected values, and its slot inserts the RTF at a cursor in a fresh QTextDocument and then
 * inspects the result. Picture rows encode a small generated image into PNG, JPEG or headerless
 * BMP data and wrap it in a \pict group, so they need no files. images gathers the image formats
 * of every fragment so that tests can count the pictures and check them.
 */
#include "rtf/RtfReader.h"
#include "support/ShownText.h"
#include "support/TextFragments.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QtTest>

namespace {

using TestSupport::formatOf;

// The document's text with a line for each paragraph; table cells and the
// end of a table begin lines too.
QString lines(const QTextDocument &document)
{
    return shownText(document);
}

// The result of insert is ignored; rows that expect rejection or nothing shown compare only the
// text.
QString readText(const QByteArray &rtf)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    RtfReader::insert(rtf, cursor);
    return lines(document);
}

QList<QTextImageFormat> images(const QTextDocument &document)
{
    QList<QTextImageFormat> result;
    // Iterating blocks from begin() also visits blocks inside table cells, so pictures in cells
    // are counted too.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                result.append(it.fragment().charFormat().toImageFormat());
        }
    }
    return result;
}

QImage sampleImage()
{
    // The pictures test checks exactly these 6 by 4 dimensions and a red first pixel.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

QByteArray pict(const QByteArray &kind, const QByteArray &data)
{
    // The data is written as lowercase hex after the header, and \picw6\pich4 match the sample
    // image's size.
    return "{\\pict" + kind + "\\picw6\\pich4 " + data.toHex() + "}";
}

QByteArray dib(const QImage &image)
{
    // Drops the 14-byte BMP file header, leaving the bitmap header and pixels that a \dibitmap
    // group carries.
    return encoded(image, "BMP").mid(14);
}

} // namespace

class tst_RtfReader : public QObject
{
    Q_OBJECT

private slots:
    void detectsRtf_data();
    void detectsRtf();
    void text_data();
    void text();
    void characterFormat_data();
    void characterFormat();
    void alignment_data();
    void alignment();
    void tabStops_data();
    void tabStops();
    void pictures_data();
    void pictures();
    void insertsAtCursorReplacingSelection();
    void hostileInputStaysBounded_data();
    void hostileInputStaysBounded();
    void links_data();
    void links();
    void fixtures_data();
    void fixtures();
};

void tst_RtfReader::detectsRtf_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("rtf");
    // Only data whose first non-blank content, after an optional UTF-8 byte order mark, is the
    // {\rtf header counts as RTF; text before the brace or a header cut short fails.
    QTest::newRow("plain header") << QByteArray("{\\rtf1 x}") << true;
    QTest::newRow("leading white space") << QByteArray(" \r\n\t{\\rtf1 x}") << true;
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xEF\xBB\xBF {\\rtf1 x}") << true;
    QTest::newRow("plain text") << QByteArray("hello {\\rtf1}") << false;
    QTest::newRow("html") << QByteArray("<html>{\\rtf1</html>") << false;
    QTest::newRow("cut short") << QByteArray("{\\rt") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_RtfReader::detectsRtf()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, rtf);
    // insert must agree with isRtf, and on rejection the existing text must be left as it was.
    QCOMPARE(RtfReader::isRtf(data), rtf);
    QTextDocument document;
    document.setPlainText(QStringLiteral("keep"));
    QTextCursor cursor(&document);
    QCOMPARE(RtfReader::insert(data, cursor), rtf);
    if (!rtf)
        QCOMPARE(document.toPlainText(), QStringLiteral("keep"));
}

void tst_RtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 Hello\\par World}") << "Hello\nWorld";
    // A trailing \par does not create an empty last paragraph, but two \par in a row do leave an
    // empty one between.
    QTest::newRow("final par adds no empty paragraph") << QByteArray("{\\rtf1 Hello\\par}") << "Hello";
    QTest::newRow("empty paragraph between") << QByteArray("{\\rtf1 a\\par\\par b\\par}") << "a\n\nb";
    // \line becomes U+2028, which QTextDocument keeps inside the same paragraph.
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << QString("a\u2028b\tc");
    QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\{x\\}\\\\}") << "{x}\\";
    // Raw CR and LF in the RTF are dropped, while a backslash directly before a line end acts as
    // \par.
    QTest::newRow("line ends ignored") << QByteArray("{\\rtf1 ab\r\ncd}") << "abcd";
    QTest::newRow("backslash before line end is par") << QByteArray("{\\rtf1 a\\\nb\\\r\nc}") << "a\nb\nc";
    // The first space only ends \b and is consumed; the second space is text.
    QTest::newRow("space ends control word") << QByteArray("{\\rtf1\\b  x}") << " x";
    // \~, \_ and \- map to a no-break space, a non-breaking hyphen and a soft hyphen.
    QTest::newRow("special characters")
        << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\_\\-\\ltrmark}")
        << QString::fromUtf16(u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u00A0\u2011\u00AD\u200E");

    // Under code page 1252, \'80 gives the euro sign.
    QTest::newRow("ansi hex") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}")
                              << QString::fromUtf16(u"café €");
    QTest::newRow("ansicpg 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}") << QString::fromUtf16(u"Аб");
    // The current font's \fcharset picks the code page ahead of \ansicpg, and a font's \cpg wins
    // over its charset.
    QTest::newRow("font charset wins over ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}}"
                      "\\f0 \\'e9{\\f1 \\'e9}}")
        << QString::fromUtf16(u"éй");
    QTest::newRow("greek font charset") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset161 Arial;}}\\f0 \\'e1}")
                                        << QString::fromUtf16(u"α");
    QTest::newRow("cpg wins over charset")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0\\cpg1250 Arial;}}\\f0 \\'9a}") << QString::fromUtf16(u"š");
    // In a double-byte code page, a lead byte is decoded together with the following byte, which
    // may be escaped or raw.
    QTest::newRow("shift-jis two bytes at a time")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'83\\'5c}") << QString::fromUtf16(u"あソ");
    QTest::newRow("shift-jis raw trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'82\xa0x}") << QString::fromUtf16(u"あx");
    QTest::newRow("gbk by font charset") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'c4\\'e3\\'ba\\'c3}")
                                         << QString::fromUtf16(u"你好");
    QTest::newRow("big5") << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a7\\'41}") << QString::fromUtf16(u"你");
    // A missing, zero or unknown \ansicpg decodes \'e9 as é, the same as code page 1252.
    QTest::newRow("ansicpg absent") << QByteArray("{\\rtf1 \\'e9}") << QString::fromUtf16(u"é");
    QTest::newRow("ansicpg zero") << QByteArray("{\\rtf1\\ansi\\ansicpg0 \\'e9}") << QString::fromUtf16(u"é");
    QTest::newRow("ansicpg unknown") << QByteArray("{\\rtf1\\ansi\\ansicpg77777 \\'e9}") << QString::fromUtf16(u"é");
    // The \mac character set decodes its bytes differently, so \'8e gives é.
    QTest::newRow("mac character set") << QByteArray("{\\rtf1\\mac \\'8e}") << QString::fromUtf16(u"é");

    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 \\u233?x}") << QString::fromUtf16(u"éx");
    // A negative value has 65536 added: -4064 + 65536 = 61472, which is U+F020.
    QTest::newRow("negative unicode") << QByteArray("{\\rtf1 \\u-4064?}") << QString(QChar(0xF020));
    // -10179 and -8704 become 0xD83D and 0xDE00, a surrogate pair that forms one character.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf16(u"\U0001F600");
    // A high surrogate not followed by a low one becomes U+FFFD.
    QTest::newRow("lone surrogate replaced") << QByteArray("{\\rtf1 \\u-10179?x}") << QString::fromUtf16(u"\uFFFDx");
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\uc2 \\u233XYz}") << QString::fromUtf16(u"éz");
    QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1\\uc0 \\u233X}") << QString::fromUtf16(u"éX");
    // A hex escape, or a control word such as \par, counts as one skipped unit, so neither the é
    // byte nor the paragraph break appears.
    QTest::newRow("hex escape counts as one") << QByteArray("{\\rtf1 \\u233\\'e9b}") << QString::fromUtf16(u"éb");
    QTest::newRow("control word counts as one") << QByteArray("{\\rtf1 \\u233\\par b}") << QString::fromUtf16(u"éb");
    // The closing brace ends the skip early: only a is skipped, and b and c follow.
    QTest::newRow("brace ends the skip") << QByteArray("{\\rtf1\\uc2 {\\u233 a}bc}") << QString::fromUtf16(u"ébc");
    QTest::newRow("uc scoped to group") << QByteArray("{\\rtf1 {\\uc2 x}\\u233 ab}") << QString::fromUtf16(u"xéb");
    QTest::newRow("upr shows the unicode part")
        << QByteArray("{\\rtf1 {\\upr{a}{\\*\\ud{\\u233?}}}}") << QString::fromUtf16(u"é");

    QTest::newRow("textedit style") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
        "{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;}\n"
        "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 Hola\\\nmundo \\uc0\\u8232 fin}")
                                    << QString::fromUtf16(u"Hola\nmundo \u2028fin");
    // HTML-encapsulated RTF: the tag groups and the HTML-only parts must leave just the words and
    // one no-break space.
    QTest::newRow("outlook html encapsulation")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                      "{\\*\\htmltag19 <html>}{\\*\\htmltag34 <body>}\\htmlrtf {\\htmlrtf0 Hola{\\*\\htmltag84 &nbsp;}"
                      "\\htmlrtf \\'a0\\htmlrtf0 amigo}\\htmlrtf }{\\*\\htmltag41 </body>}}")
        << QString::fromUtf16(u"Hola\u00A0amigo");
    // A starred unknown destination hides its text and nested groups, while an unknown group
    // without a star still shows its text.
    QTest::newRow("unknown starred destination") << QByteArray("{\\rtf1 a{\\*\\foo b{c}}d}") << "ad";
    QTest::newRow("unknown plain group shows") << QByteArray("{\\rtf1 a{\\foo b}c}") << "abc";
    // These named destinations are skipped even without a star.
    QTest::newRow("named destinations without star")
        << QByteArray("{\\rtf1 a{\\themedata 0102}{\\colorschememapping 3c3f}{\\datastore 0105}"
                      "{\\pgdsctbl{\\pgdsc0 Standard;}}{\\generator Riched20 10.0;}b}")
        << "ab";
    QTest::newRow("tables and info skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
                      "{\\info{\\title T}{\\author A}}x}")
        << "x";
    // The field instruction is hidden and only the result is shown, with or without a star on
    // \fldinst.
    QTest::newRow("field result shown, instruction hidden")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt here}}.}") << "see here.";
    QTest::newRow("field instruction without star")
        << QByteArray("{\\rtf1 {\\field{\\fldinst PAGE}{\\fldrslt 3}}}") << "3";
    // \bin4 takes the four raw bytes }}{x as data, so the braces among them neither open nor close
    // groups.
    QTest::newRow("binary data skipped by count") << QByteArray("{\\rtf1 a{\\*\\objdata\\bin4 }}{x}b}") << "ab";
    // Outside a skipped group, \bin3 takes {, } and the backslash as data, and b is shown.
    QTest::newRow("binary data in shown group") << QByteArray("{\\rtf1 a\\bin3 {}\\b}") << "ab";
    // A label written in \pntext or \listtext appears once, even though numbering is also
    // declared.
    QTest::newRow("list label from pntext once")
        << QByteArray("{\\rtf1 {\\pntext\\f1 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}Item}") << "1.\tItem";
    QTest::newRow("list label from listtext once")
        << QByteArray("{\\rtf1 {\\listtext\\pard\\plain \\'b7\\tab}\\ls1 Item}") << QString::fromUtf16(u"·\tItem");
    QTest::newRow("private-use bullet in list label")
        << QByteArray("{\\rtf1 {\\listtext\\u61623?\\tab}a \\u61623?}") << QString::fromUtf16(u"\u2022\ta \uF0B7");
    // Each \chftn outside a footnote becomes the next number, 1 and then 2, and footnote groups
    // with or without a star are dropped.
    QTest::newRow("footnote marks numbered, footnotes skipped")
        << QByteArray("{\\rtf1 a{\\super\\chftn}{\\footnote\\chftn N} b{\\super\\chftn{\\*\\footnote\\chftn M}}}")
        << "a1 b2";
    // \v hides text until \v0 or the end of its group.
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << "abd";
    QTest::newRow("headers footers footnotes")
        << QByteArray("{\\rtf1{\\header H}{\\footerr F}a{\\footnote\\pard N}b{\\annotation C}}") << "ab";
    // The second row has a single cell, and its cells still follow the first row's cells in
    // reading order.
    QTest::newRow("table cells in reading order") << QByteArray(
        "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\trowd\\cellx1000\\intbl C\\cell"
        "\\row\\pard after\\par}") << "\nA\nB\nC\n\nafter";
    // \page directly after \par adds no further break, but inside text it breaks the paragraph.
    QTest::newRow("page break after par adds none") << QByteArray("{\\rtf1 a\\par\\page b}") << "a\nb";
    QTest::newRow("page break inside text") << QByteArray("{\\rtf1 a\\page b}") << "a\nb";
    // Unclosed groups at the end of the input still keep the text read so far.
    QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 a{\\b b") << "ab";
    QTest::newRow("text before the document ignored") << QByteArray("\xEF\xBB\xBF \t{\\rtf1 a}") << "a";
    QTest::newRow("text after the document ignored") << QByteArray("{\\rtf1 a}}}b") << "a";
    // A \* outside any destination group is ignored and the text after it is shown.
    QTest::newRow("stray star at document level") << QByteArray("{\\rtf1 \\*\\foo a}") << "a";
    // Font names written without inner groups must not leak into the text.
    QTest::newRow("font table without inner groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times;}x}") << "x";
}

void tst_RtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readText(rtf), text);
}

void tst_RtfReader::characterFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");

    // Font 1 has an explicit charset; colour 0 is the empty auto entry, colour 1 is red and colour
    // 2 is blue.
    const QByteArray tables = "{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset0 Courier New;}}"
                              "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const auto doc = [&](const char *body) -> QByteArray { return "{\\rtf1\\deff0" + tables + body + "}"; };

    QTest::newRow("bold") << doc("a{\\b X}") << int(QTextFormat::FontWeight) << QVariant(int(QFont::Bold));
    // An invalid expected value means the property must be absent or equal to the normal weight,
    // as the characterFormat slot checks.
    QTest::newRow("bold off") << doc("\\b a\\b0 X") << int(QTextFormat::FontWeight) << QVariant();
    QTest::newRow("italic") << doc("{\\i X}") << int(QTextFormat::FontItalic) << QVariant(true);
    QTest::newRow("underline") << doc("{\\ul X}") << int(QTextFormat::TextUnderlineStyle)
                               << QVariant(int(QTextCharFormat::SingleUnderline));
    // Double underline is expected to be read as a single underline.
    QTest::newRow("double underline") << doc("{\\uldb X}") << int(QTextFormat::TextUnderlineStyle)
                                      << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("underline none") << doc("\\ul a\\ulnone X") << int(QTextFormat::TextUnderlineStyle) << QVariant();
    QTest::newRow("strike") << doc("{\\strike X}") << int(QTextFormat::FontStrikeOut) << QVariant(true);
    // \fs counts half-points, so 36 gives 18.0 points.
    QTest::newRow("size") << doc("{\\fs36 X}") << int(QTextFormat::FontPointSize) << QVariant(18.0);
    QTest::newRow("default size") << doc("X") << int(QTextFormat::FontPointSize) << QVariant(12.0);
    // The family list has a second, expected family after the RTF font name.
    QTest::newRow("font") << doc("{\\f1 X}") << int(QTextFormat::FontFamilies)
                          << QVariant(QStringList{"Courier New", "Liberation Mono"});
    QTest::newRow("default font") << doc("X") << int(QTextFormat::FontFamilies)
                                  << QVariant(QStringList{"Arial", "Liberation Sans"});
    QTest::newRow("colour") << doc("{\\cf2 X}") << int(QTextFormat::ForegroundBrush) << QVariant(QBrush(Qt::blue));
    // \cf0 is the auto colour and \cf9 lies past the table's end, so neither sets a foreground.
    QTest::newRow("auto colour") << doc("{\\cf0 X}") << int(QTextFormat::ForegroundBrush) << QVariant();
    QTest::newRow("colour index out of table") << doc("{\\cf9 X}") << int(QTextFormat::ForegroundBrush) << QVariant();
    // \highlight, \cb and \chcbpat each set the background from the colour table.
    QTest::newRow("highlight") << doc("{\\highlight1 X}") << int(QTextFormat::BackgroundBrush)
                               << QVariant(QBrush(Qt::red));
    QTest::newRow("background") << doc("{\\cb2 X}") << int(QTextFormat::BackgroundBrush) << QVariant(QBrush(Qt::blue));
    QTest::newRow("character shading") << doc("{\\chcbpat1 X}") << int(QTextFormat::BackgroundBrush)
                                       << QVariant(QBrush(Qt::red));
    QTest::newRow("superscript") << doc("{\\super X}") << int(QTextFormat::TextVerticalAlignment)
                                 << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("group restores") << doc("{\\b a}X") << int(QTextFormat::FontWeight) << QVariant();
    // \plain drops the earlier bold, italic and size, so the size is back at the default.
    QTest::newRow("plain resets") << doc("\\b\\i\\fs40 a\\plain X") << int(QTextFormat::FontPointSize)
                                  << QVariant(12.0);
}

void tst_RtfReader::characterFormat()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(rtf, cursor));
    const QTextCharFormat format = formatOf(document, QStringLiteral("X"));
    QVERIFY(format.isValid());
    // This accepts an absent property or one set to the normal weight; the failure message shows
    // the actual value.
    if (!value.isValid())
        QVERIFY2(!format.hasProperty(property) || format.property(property) == QVariant(int(QFont::Normal)),
                 qPrintable(format.property(property).toString()));
    else
        QCOMPARE(format.property(property), value);
}

void tst_RtfReader::alignment_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QList<int>>("alignments");
    // Left and right carry Qt::AlignAbsolute, so they do not flip with layout direction; centre
    // and justify do not carry it.
    const int left = Qt::AlignLeft | Qt::AlignAbsolute;
    const int right = Qt::AlignRight | Qt::AlignAbsolute;
    QTest::newRow("each paragraph") << QByteArray("{\\rtf1\\pard\\qc a\\par\\pard\\qr b\\par\\pard c\\par}")
                                    << QList<int>{Qt::AlignHCenter, right, left};
    QTest::newRow("last paragraph without par")
        << QByteArray("{\\rtf1\\qj a\\par\\pard\\qc b}") << QList<int>{Qt::AlignJustify, Qt::AlignHCenter};
    // Paragraph properties set inside a group end with that group, so b is left-aligned.
    QTest::newRow("paragraph group") << QByteArray("{\\rtf1{\\pard\\qc a\\par}b}")
                                     << QList<int>{Qt::AlignHCenter, left};
}

void tst_RtfReader::alignment()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QList<int>, alignments);
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(rtf, cursor));
    // The block count must match exactly, which also rules out a trailing empty paragraph.
    QCOMPARE(document.blockCount(), alignments.size());
    QTextBlock block = document.begin();
    for (int expected : alignments) {
        QCOMPARE(int(block.blockFormat().alignment()), expected);
        block = block.next();
    }
}

void tst_RtfReader::tabStops_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("block");
    QTest::addColumn<QList<QTextOption::Tab>>("tabs");
    // With no explicit stops, the hanging indent gives one left tab at the left indent, 360 twips
    // past the first-line start, which is 24 at 15 twips per unit.
    QTest::newRow("hanging indent") << QByteArray("{\\rtf1\\li720\\fi-360 a\\tab b\\par}") << 0
                                    << QList<QTextOption::Tab>{QTextOption::Tab(24, QTextOption::LeftTab)};
    // Stops are measured from the first-line start: 1500 - 300 = 1200 twips gives 80, 3000 - 300 =
    // 2700 gives 180, and the centre stop at 200 lies before 300 and is dropped; the expected
    // stops are in ascending position.
    QTest::newRow("explicit stops from the first line start")
        << QByteArray("{\\rtf1\\li300\\tqr\\tx3000\\tx1500\\tqc\\tx200 a\\par}") << 0
        << QList<QTextOption::Tab>{QTextOption::Tab(80, QTextOption::LeftTab),
                                   QTextOption::Tab(180, QTextOption::RightTab)};
    // Values at the edge of the int range must yield the same single hanging tab as the first row.
    QTest::newRow("huge lengths stay bounded")
        << QByteArray("{\\rtf1\\li2147483647\\fi-360\\tx2147483647\\sl-2147483647 a}") << 0
        << QList<QTextOption::Tab>{QTextOption::Tab(24, QTextOption::LeftTab)};
    // Tab stops end at \pard, so the second paragraph has none.
    QTest::newRow("stops end with the paragraph")
        << QByteArray("{\\rtf1\\tx720 a\\par\\pard b}") << 1 << QList<QTextOption::Tab>{};
}

void tst_RtfReader::tabStops()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, block);
    QFETCH(QList<QTextOption::Tab>, tabs);
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(rtf, cursor));
    QCOMPARE(document.findBlockByNumber(block).blockFormat().tabPositions(), tabs);
}

void tst_RtfReader::pictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    const QImage image = sampleImage();
    const QByteArray png = pict("\\pngblip", encoded(image, "PNG"));
    // Each picture shows in the raw text as U+FFFC, the object replacement character.
    QTest::newRow("png") << "{\\rtf1 a" + png + "b}" << 1 << QString("a\uFFFCb");
    QTest::newRow("jpeg") << "{\\rtf1 " + pict("\\jpegblip", encoded(image, "JPEG")) + "}" << 1 << QString("\uFFFC");
    QTest::newRow("device independent bitmap")
        << "{\\rtf1 " + pict("\\dibitmap0", dib(image)) + "}" << 1 << QString("\uFFFC");
    // With \bin, the PNG bytes follow raw, and the count is the encoded size.
    QTest::newRow("png as binary") << "{\\rtf1 {\\pict\\pngblip\\bin" + QByteArray::number(encoded(image, "PNG").size())
                                          + " " + encoded(image, "PNG") + "}x}"
                                   << 1 << QString("\uFFFCx");
    // QuickDraw data is dropped without a placeholder, and so are PNG data that cannot be decoded
    // and a DIB whose header does not match its data.
    QTest::newRow("QuickDraw picture skipped")
        << QByteArray("{\\rtf1 a{\\pict\\macpict\\picw10\\pich10 0100090000}b}") << 0 << "ab";
    QTest::newRow("broken png skipped") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0aff}b}") << 0 << "ab";
    QTest::newRow("dib with lying header") << QByteArray("{\\rtf1 a{\\pict\\dibitmap0 ffffff7f0000}b}") << 0 << "ab";
    // Both groups hold the picture, and only the \shppict one appears.
    QTest::newRow("shppict shown, nonshppict not")
        << "{\\rtf1 {\\*\\shppict" + png + "}{\\nonshppict" + pict("\\dibitmap0", dib(image)) + "}}" << 1
        << QString("\uFFFC");
    // A floating shape's picture comes from its pib property, and \shprslt is not shown a second
    // time.
    QTest::newRow("floating shape picture, its result not repeated")
        << "{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv " + png
               + "}}}{\\shprslt " + pict("\\dibitmap0", dib(image)) + "}}b}"
        << 1 << QString("a\uFFFCb");
    // A fill picture is not shown as an image, so the shape result's DIB is the one picture.
    QTest::newRow("shape fill is no picture, result shows")
        << "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn fillBlip}{\\sv " + png + "}}{\\shptxt box}}{\\shprslt "
               + pict("\\dibitmap0", dib(image)) + "}}}"
        << 1 << QString("\uFFFC");
    QTest::newRow("hidden picture") << "{\\rtf1 {\\v " + png + "}x}" << 0 << "x";
}

void tst_RtfReader::pictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, count);
    QFETCH(QString, text);
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(rtf, cursor));
    // toRawText keeps U+FFFC where toPlainText would not, so picture positions can be checked.
    QCOMPARE(document.toRawText(), text);
    const QList<QTextImageFormat> found = images(document);
    QCOMPARE(found.size(), count);
    for (const QTextImageFormat &format : found) {
        // The image is stored as a document resource under the name in its image format.
        const QImage shown = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        QCOMPARE(shown.size(), QSize(6, 4));
        // The colour thresholds rather than exact red allow for lossy JPEG.
        QVERIFY(shown.pixelColor(0, 0).red() > 200 && shown.pixelColor(0, 0).green() < 60);
        // The width comes from \picw6.
        QCOMPARE(format.width(), 6.0);
    }
}

void tst_RtfReader::insertsAtCursorReplacingSelection()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("one two three"));
    QTextCursor cursor(&document);
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    QVERIFY(RtfReader::insert("{\\rtf1 {\\b 2}\\par 2b}", cursor));
    QCOMPARE(document.toPlainText(), QStringLiteral("one 2\n2b three"));
    // The cursor ends after the inserted text: "one " (4) + "2" + break + "2b" gives 8.
    QCOMPARE(cursor.position(), 8);
}

void tst_RtfReader::hostileInputStaysBounded_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // 200000 nested groups must still yield the x inside them.
    QTest::newRow("deep nesting") << "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') << "x";
    // An unclosed, deeply nested skipped group hides everything after it.
    QTest::newRow("deep skipped nesting") << "{\\rtf1 {\\*\\x" + QByteArray(200000, '{') + "}x"
                                          << "";
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\uc99999999999\\fs-99999999999999\\bin99999999999 x}") << "";
    QTest::newRow("huge unicode value") << QByteArray("{\\rtf1 \\u99999999999 x}") << "";
    // A 100000-letter control word still ends at its space, and x is shown.
    QTest::newRow("long control word") << "{\\rtf1 \\" + QByteArray(100000, 'a') + " x}"
                                       << "x";
    // Input cut inside a hex escape or a picture keeps only what came before.
    QTest::newRow("cut inside hex") << QByteArray("{\\rtf1 a\\'") << "a";
    QTest::newRow("cut inside picture") << QByteArray("{\\rtf1 {\\pict\\pngblip 89504") << "";
    // A picture inside the font table is not shown, and the text after the table still is.
    QTest::newRow("picture in font table") << QByteArray("{\\rtf1{\\fonttbl{\\pict\\pngblip 00}}x}") << "x";
}

void tst_RtfReader::hostileInputStaysBounded()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readText(rtf), text);
}

void tst_RtfReader::links_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("href");
    QTest::newRow("web address") << QByteArray(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x.org/a b\"}{\\fldrslt X}}}")
                                 << "http://x.org/a b";
    // The instruction is split over groups with a font change, the \\o tooltip switch follows the
    // address, and a \datafield is present; the link must still be the quoted address.
    QTest::newRow("instruction in pieces") << QByteArray(
        "{\\rtf1 {\\field{\\*\\fldinst {\\f1 HYPER}{LINK \"mailto:a@b\" \\\\o \"tip\"}{\\*\\datafield 00}}"
        "{\\fldrslt {\\ul X}}}}") << "mailto:a@b";
    // The \\l switch turns the quoted name into a fragment link starting with #.
    QTest::newRow("bookmark") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"part2\"}{\\fldrslt X}}}")
                              << "#part2";
    QTest::newRow("other fields are no links")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt X}}}") << "";
    // The link ends with its own field, so X in the next field carries no anchor.
    QTest::newRow("link ends with its field") << QByteArray(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"h\"}{\\fldrslt a}}{\\field{\\fldinst DATE}{\\fldrslt X}}}")
                                              << "";
}

void tst_RtfReader::links()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, href);
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(rtf, cursor));
    const QTextCharFormat format = formatOf(document, QStringLiteral("X"));
    QCOMPARE(format.isAnchor(), !href.isEmpty());
    QCOMPARE(format.anchorHref(), href);
    // The field instruction must never reach the shown text.
    QVERIFY(!document.toPlainText().contains(QStringLiteral("HYPERLINK")));
}

void tst_RtfReader::fixtures_data()
{
    QTest::addColumn<QString>("file");
    // Each expected entry must appear somewhere in the shown text, and each absent entry nowhere.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<int>("pictures");

    QTest::newRow("wordpad") << "wordpad.rtf"
                             << QStringList{"Primera línea con acentos: áéíóú ñ", "\u2022\tViñeta", "Centrado"}
                             << QStringList{"Riched20", "Tahoma;"} << 0;
    QTest::newRow("word")
        << "word2010.rtf"
        << QStringList{"Informe anual\nEl año terminó con éxito en España y México1. Ver el sitio.\n",
                       "Derecha resaltada € “citas”\nImagen: \uFFFC\nUno\nDos\n\u2022\tPunto de lista\nПривет Šš"}
        << QStringList{"Encabezado", "gina",    "Nota de Word", "oculto",    "HYPERLINK",
                       "Normal;",    "Calibri", "marca",        "Informe\n", "2024"}
        << 1;
    QTest::newRow("libreoffice")
        << "libreoffice.rtf"
        << QStringList{"Título centrado\nAcentos: áéíóú ÁÉÍÓÚ ñÑ üÜ ¿¡ «comillas» — € ™",
                       "\nRojo y negrita, azul cursiva monoespaciada, resaltado subrayado.\nAlineado a la derecha\n",
                       "Griego αβγ, ruso Привет, japonés 日本語, chino 中文.\nImagen: \uFFFC fin.\n",
                       "Celda A1\nCelda B1\nCelda A2\nCelda B2\n",
                       "\u2022\tPrimer elemento",
                       "\nÚltima línea."}
        << QStringList{"Cabecera", "Pie de", "nota al pie", "Liberation", "Normal;", "Heading"} << 1;
}

void tst_RtfReader::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(int, pictures);
    // TARVELIN_TEST_DATA gives the root folder of the fixture files.
    QFile input(QStringLiteral(TARVELIN_TEST_DATA "/rtf/") + file);
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(input.fileName()));
    QTextDocument document;
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(input.readAll(), cursor));
    const QString text = lines(document);
    for (const QString &line : expected)
        QVERIFY2(text.contains(line), qPrintable(line + " in:\n" + text));
    for (const QString &line : absent)
        QVERIFY2(!text.contains(line), qPrintable(line + " in:\n" + text));
    QCOMPARE(images(document).size(), pictures);
}

QTEST_MAIN(tst_RtfReader)
#include "tst_rtfreader.moc"
