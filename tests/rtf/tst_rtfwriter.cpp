/*
 * Tests the RTF writer by building QTextDocuments in code or reading them from RTF, checking the
 * written markup for exact fragments, then reading it back through RtfReader to compare text,
 * character and block formats, lists, images and links. The anonymous-namespace helpers do the
 * shared work: readBack parses RTF into a fresh document, rawText and formatAt sample the result,
 * fixture loads sample files, writtenInSteps drives the step writer to the end, and balance checks
 * brace nesting. Each test builds its own documents, so no state is shared between tests or data
 * rows.
 */
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "support/ShownText.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QtTest>

namespace {

// Parses RTF into a new empty document through a cursor at its start. Returns null when
// RtfReader::insert reports failure, which is why every caller checks the pointer before using it.
std::unique_ptr<QTextDocument> readBack(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    if (!RtfReader::insert(rtf, cursor))
        return nullptr;
    return document;
}

QString rawText(const QTextDocument &document)
{
    // toRawText keeps U+2029 between blocks; turning it into '\n' lets expected texts be written
    // plainly, e.g. two blocks "one" and "two" compare equal to "one\ntwo".
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// A cursor's charFormat is the format of the character before it, so setting position + 1 reads
// the character at position; in "plain styled plain", formatAt(doc, 7) reads the 't' of "styled".
QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    // QTextCursor needs a non-const document, but the cursor is only used to read here.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

QByteArray fixture(const char *name)
{
    // The data-root macro is a string literal joined with "/rtf/" at compile time. A file that
    // cannot be opened yields an empty array, which stepsWriteWhatOneGoWrites rejects before
    // parsing.
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/rtf/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rebuilds the whole RTF the way RtfWriter::write would, but piecewise: writeNext is called until
// it returns false, each step's body is taken and appended, and the header is fetched only after
// the last step, then placed before the body with RtfStepWriter::Ending after it.
QByteArray writtenInSteps(const QTextDocument *document)
{
    RtfStepWriter writer(document);
    QByteArray body;
    // Starting below any real position lets a first step at position 0 count as progress.
    int position = -1;
    while (writer.writeNext()) {
        // Each step moves on, so the caller's progress does too.
        if (writer.position() <= position)
            return "no progress at " + QByteArray::number(position);
        position = writer.position();
        body += writer.takeBody();
    }
    return writer.header() + body + RtfStepWriter::Ending;
}

// Returns the final brace depth, 0 when balanced, or -1 when the outermost group closes with two
// or more bytes still after it; one trailing byte such as a newline is allowed. E.g. "{a}\n"
// closes at i = 2 with 2 + 2 < 4 false, but "{a}{b}" gives 4 < 6 and returns -1.
int balance(const QByteArray &rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0 && i + 2 < rtf.size())
            return -1; // the document group closed before the end
    }
    return depth;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class tst_RtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void header();
    void text_data();
    void text();
    void characterFormat_data();
    void characterFormat();
    void blockFormat_data();
    void blockFormat();
    void range_data();
    void range();
    void rangeBeforeEmptyLastParagraph();
    void picture();
    void link();
    void listLabels();
    void listNumberText();
    void stepsWriteWhatOneGoWrites_data();
    void stepsWriteWhatOneGoWrites();
};

void tst_RtfWriter::header()
{
    QTextDocument document;
    // The default font becomes \f0 in the font table; the run's own family becomes \f1.
    document.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 11));
    QTextCursor cursor(&document);
    QTextCharFormat red;
    red.setForeground(QColor(200, 10, 20));
    red.setFontFamilies({QStringLiteral("Liberation Mono")});
    cursor.insertText(QStringLiteral("x"), red);
    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"), rtf.constData());
    QVERIFY2(
        rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Liberation Serif;}{\\f1\\fnil\\fcharset0 Liberation Mono;}}"),
        rtf.constData());
    // The colour table opens with an empty automatic entry, so the first real colour is \cf1; the
    // 11-point default is written in half-points as \fs22.
    QVERIFY2(rtf.contains("{\\colortbl;\\red200\\green10\\blue20;}"), rtf.constData());
    QVERIFY2(rtf.contains("\\f1\\fs22\\cf1 x}"), rtf.constData());
    QCOMPARE(balance(rtf), 0);
}

void tst_RtfWriter::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("markup");

    QTest::newRow("ascii") << "Hello, world" << QByteArray("Hello, world");
    QTest::newRow("rtf specials") << "a{b}c\\d" << QByteArray("a\\{b\\}c\\\\d");
    QTest::newRow("accents with ansi fallback")
        << QString::fromUtf16(u"café ñ") << QByteArray("caf\\u233\\'e9 \\u241\\'f1");
    QTest::newRow("euro from the 0x80 row") << QString::fromUtf16(u"€") << QByteArray("\\u8364\\'80");
    QTest::newRow("no ansi form") << QString::fromUtf16(u"中文") << QByteArray("\\u20013?\\u25991?");
    QTest::newRow("above 32767 negative") << QString::fromUtf16(u"\uFB01") << QByteArray("\\u-1279?");
    QTest::newRow("surrogate pair") << QString::fromUtf16(u"\U0001F600") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("tab, line break, no-break space")
        << QString::fromUtf16(u"a\tb\u2028c\u00A0d\u00ADe\u2011f") << QByteArray("a\\tab b\\line c\\~d\\-e\\_f");
    // A paragraph's run group is closed before its \par.
    QTest::newRow("paragraphs") << "one\ntwo" << QByteArray("one}\\par\n");
    // The markup check is weak here; the blockCount comparison in text() is what proves the
    // leading and trailing empty paragraphs survive.
    QTest::newRow("empty paragraphs kept") << "\none\n\n" << QByteArray("\\par");
    QTest::newRow("cyrillic and greek") << QString::fromUtf16(u"Привет αβγ") << QByteArray("\\u1055?");
}

void tst_RtfWriter::text()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, markup);
    QTextDocument document;
    QTextCursor cursor(&document);
    // One block per '\n'-separated piece, so "\none\n\n" splits into "", "one", "", "" and gives
    // four blocks.
    const QStringList paragraphs = text.split(u'\n');
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i)
            cursor.insertBlock();
        cursor.insertText(paragraphs.at(i));
    }
    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.contains(markup), rtf.constData());
    // Where char is signed, any byte of 0x80 or above reads as negative and fails, as does a zero
    // byte.
    for (char c : rtf)
        QVERIFY2(c > 0, "RTF is 7-bit");
    const auto back = readBack(rtf);
    QVERIFY(back);
    QCOMPARE(rawText(*back), text);
    QCOMPARE(back->blockCount(), document.blockCount());
}

// Each row is one property and value set on the middle run only; "capitals" and "small capitals"
// share a property with different values.
void tst_RtfWriter::characterFormat_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("bold") << int(QTextFormat::FontWeight) << QVariant(int(QFont::Bold));
    QTest::newRow("italic") << int(QTextFormat::FontItalic) << QVariant(true);
    QTest::newRow("underline") << int(QTextFormat::TextUnderlineStyle)
                               << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("strike out") << int(QTextFormat::FontStrikeOut) << QVariant(true);
    QTest::newRow("capitals") << int(QTextFormat::FontCapitalization) << QVariant(int(QFont::AllUppercase));
    QTest::newRow("small capitals") << int(QTextFormat::FontCapitalization) << QVariant(int(QFont::SmallCaps));
    QTest::newRow("font size") << int(QTextFormat::FontPointSize) << QVariant(19.5);
    QTest::newRow("font family") << int(QTextFormat::FontFamilies) << QVariant(QStringList{"Liberation Mono"});
    QTest::newRow("font family with accent") << int(QTextFormat::FontFamilies) << QVariant(QStringList{"Fuente Ñ"});
    QTest::newRow("colour") << int(QTextFormat::ForegroundBrush) << QVariant(QBrush(QColor(1, 128, 254)));
    QTest::newRow("background") << int(QTextFormat::BackgroundBrush) << QVariant(QBrush(QColor(255, 255, 0)));
    QTest::newRow("superscript") << int(QTextFormat::TextVerticalAlignment)
                                 << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("subscript") << int(QTextFormat::TextVerticalAlignment)
                               << QVariant(int(QTextCharFormat::AlignSubScript));
}

void tst_RtfWriter::characterFormat()
{
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("plain "));
    QTextCharFormat format;
    format.setProperty(property, value);
    // Text is "plain " at 0..5, "styled" at 6..11 and " plain" at 12..17.
    cursor.insertText(QStringLiteral("styled"), format);
    // Passing an empty format stops the last run from taking the styled format the cursor now
    // carries.
    cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());

    const auto back = readBack(RtfWriter::write(&document));
    QVERIFY(back);
    QCOMPARE(rawText(*back), QStringLiteral("plain styled plain"));
    QVariant styled = formatAt(*back, 7).property(property);
    // A font not installed here is followed by the one standing in for it.
    if (property == QTextFormat::FontFamilies)
        styled = QStringList{styled.toStringList().value(0)};
    QCOMPARE(styled, value);
    const QVariant before = formatAt(*back, 1).property(property);
    // The plain runs before and after must differ from the value, so a format that leaks past its
    // run fails.
    QVERIFY2(before != value, qPrintable(before.toString()));
    QVERIFY(formatAt(*back, 14).property(property) != value);
}

// Each row stores a block format with one property set plus that property's id; blockFormat()
// reads the expected value back from the format itself.
void tst_RtfWriter::blockFormat_data()
{
    QTest::addColumn<QTextBlockFormat>("format");
    QTest::addColumn<int>("property");
    const auto row = [](const char *name, int property, const QVariant &value) {
        QTextBlockFormat format;
        format.setProperty(property, value);
        QTest::newRow(name) << format << property;
    };
    row("centre", QTextFormat::BlockAlignment, int(Qt::AlignHCenter));
    // The expected value includes AlignAbsolute, so the read-back alignment must match that exact
    // combination.
    row("right", QTextFormat::BlockAlignment, int(Qt::AlignRight | Qt::AlignAbsolute));
    row("justify", QTextFormat::BlockAlignment, int(Qt::AlignJustify));
    row("left indent", QTextFormat::BlockLeftMargin, 48.0);
    row("right indent", QTextFormat::BlockRightMargin, 20.0);
    row("first line indent", QTextFormat::TextIndent, -24.0);
    row("space before", QTextFormat::BlockTopMargin, 12.0);
    row("space after", QTextFormat::BlockBottomMargin, 6.0);

    QTextBlockFormat tabs;
    tabs.setTabPositions({QTextOption::Tab(30, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::RightTab)});
    QTest::newRow("tab stops") << tabs << int(QTextFormat::TabPositions);
    // Each line-height type yields two rows on the same format, one comparing the type and one the
    // height of 150.
    const std::pair<const char *, int> heights[] = {{"proportional", QTextBlockFormat::ProportionalHeight},
                                                    {"at least", QTextBlockFormat::MinimumHeight},
                                                    {"exactly", QTextBlockFormat::FixedHeight}};
    for (const auto &[name, type] : heights) {
        QTextBlockFormat spacing;
        spacing.setLineHeight(150, type);
        QTest::newRow(qPrintable(QStringLiteral("line spacing %1 type").arg(name)))
            << spacing << int(QTextFormat::LineHeightType);
        QTest::newRow(qPrintable(QStringLiteral("line spacing %1 height").arg(name)))
            << spacing << int(QTextFormat::LineHeight);
    }
}

// Only the middle block gets the format; blocks 0 and 2 must not have the value, so it neither
// leaks forward nor back.
void tst_RtfWriter::blockFormat()
{
    QFETCH(QTextBlockFormat, format);
    QFETCH(int, property);
    const QVariant value = format.property(property);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("first"));
    cursor.insertBlock(format);
    cursor.insertText(QStringLiteral("second"));
    // An explicit empty format stops the third block from copying the second's format.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("third"));

    const auto back = readBack(RtfWriter::write(&document));
    QVERIFY(back);
    QCOMPARE(back->blockCount(), 3);
    const QTextBlockFormat read = back->findBlockByNumber(1).blockFormat();
    // Tab stops are compared as lists through tabPositions() rather than as raw property values.
    if (property == QTextFormat::TabPositions)
        QCOMPARE(read.tabPositions(), format.tabPositions());
    else
        QCOMPARE(read.property(property), value);
    QVERIFY(back->findBlockByNumber(0).blockFormat().property(property) != value);
    QVERIFY(back->findBlockByNumber(2).blockFormat().property(property) != value);
}

// Positions: "alpha beta" is 0..9, the block separator is 10, "gamma" is 11..15. So 6..14 gives
// "beta\ngam", 0..11 includes the separator as a trailing newline, an end of 999 is cut to the
// document end, and a reversed range writes no text.
void tst_RtfWriter::range_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");
    // The document is "alpha beta\ngamma", "beta" bold.
    QTest::newRow("empty") << 3 << 3 << "";
    QTest::newRow("inside a word") << 1 << 4 << "lph";
    QTest::newRow("across paragraphs") << 6 << 14 << "beta\ngam";
    QTest::newRow("whole paragraph with its end") << 0 << 11 << "alpha beta\n";
    QTest::newRow("to the end") << 11 << 16 << "gamma";
    QTest::newRow("end past the document") << 12 << 999 << "amma";
    QTest::newRow("reversed") << 5 << 2 << "";
}

void tst_RtfWriter::range()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("alpha "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("beta"), bold);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("gamma"), QTextCharFormat());

    // Even an empty or reversed range must produce one closed group.
    const QByteArray rtf = RtfWriter::write(&document, start, end);
    QCOMPARE(balance(rtf), 0);
    // Pasted into the middle of other text, as a paste does.
    QTextDocument target;
    target.setPlainText(QStringLiteral("[]"));
    QTextCursor at(&target);
    at.setPosition(1);
    QVERIFY(RtfReader::insert(rtf, at));
    QCOMPARE(rawText(target), "[" + text + "]");
    // The pasted text sits after '[', so "beta" found at index k is at position 1 + k and must
    // still be bold.
    const int beta = text.indexOf(QStringLiteral("beta"));
    if (beta >= 0)
        QCOMPARE(formatAt(target, 1 + beta).fontWeight(), int(QFont::Bold));
}

// "ab\n" makes two blocks, the second empty. Range 0..2 covers only "ab" and must paste with no
// paragraph break, while the whole document must still read back with its empty last paragraph.
void tst_RtfWriter::rangeBeforeEmptyLastParagraph()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("ab\n"));
    QCOMPARE(document.blockCount(), 2);
    QTextDocument target;
    target.setPlainText(QStringLiteral("[]"));
    QTextCursor at(&target);
    at.setPosition(1);
    QVERIFY(RtfReader::insert(RtfWriter::write(&document, 0, 2), at));
    QCOMPARE(rawText(target), QStringLiteral("[ab]"));
    const auto whole = readBack(RtfWriter::write(&document));
    QVERIFY(whole);
    QCOMPARE(rawText(*whole), QStringLiteral("ab\n"));
}

// Only the width is set, so the height of 30 follows from the 5 by 3 image's aspect ratio. Goals
// are in twips at 15 per unit: 50 gives \picwgoal750 and 30 gives \pichgoal450. The data is hex,
// starting with the PNG signature.
void tst_RtfWriter::picture()
{
    QTextDocument document;
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:blue")), image);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("a"));
    QTextImageFormat format;
    format.setName(QStringLiteral("mem:blue"));
    format.setWidth(50);
    cursor.insertImage(format);
    QTextImageFormat missing;
    missing.setName(QStringLiteral("mem:nothing"));
    // This image has no resource, so the read-back text below holds only one object character, for
    // the blue image.
    cursor.insertImage(missing);
    cursor.insertText(QStringLiteral("b"));

    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.contains("{\\pict\\pngblip\\picw5\\pich3\\picwgoal750\\pichgoal450\n89504e47"), rtf.constData());
    const auto back = readBack(rtf);
    QVERIFY(back);
    QCOMPARE(back->toRawText(), QString::fromUtf16(u"a\uFFFCb"));
    const QTextImageFormat read = formatAt(*back, 1).toImageFormat();
    QVERIFY(read.isValid());
    QCOMPARE(read.width(), 50.0);
    QCOMPARE(read.height(), 30.0);
    // The image comes back under whatever name the reader gave it, so it is looked up through the
    // read format.
    const QImage shown = back->resource(QTextDocument::ImageResource, QUrl(read.name())).value<QImage>();
    QCOMPARE(shown.size(), QSize(5, 3));
    QCOMPARE(shown.pixelColor(2, 1), QColor(0, 0, 255));
}

// In the field instruction the quotes in the href become %22 and the braces are escaped with
// backslashes. Read back, the braces are plain again but %22 stays. Position 5 lies in "here" and
// 10 in " now".
void tst_RtfWriter::link()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("see "));
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(QStringLiteral("http://example.org/?q=\"a\"&b={c}"));
    anchor.setFontUnderline(true);
    cursor.insertText(QStringLiteral("here"), anchor);
    cursor.insertText(QStringLiteral(" now"), QTextCharFormat());

    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.contains("{\\field{\\*\\fldinst HYPERLINK \"http://example.org/?q=%22a%22&b=\\{c\\}\"}{\\fldrslt {"),
             rtf.constData());
    const auto back = readBack(rtf);
    QVERIFY(back);
    QCOMPARE(rawText(*back), QStringLiteral("see here now"));
    const QTextCharFormat read = formatAt(*back, 5);
    QVERIFY(read.isAnchor());
    QCOMPARE(read.anchorHref(), QStringLiteral("http://example.org/?q=%22a%22&b={c}"));
    QVERIFY(read.fontUnderline());
    QVERIFY(!formatAt(*back, 10).isAnchor());
}

// Inline sources cover empty documents, tables, lists and fields; fixture rows load sample files.
void tst_RtfWriter::stepsWriteWhatOneGoWrites_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("empty") << QByteArray("{\\rtf1 }");
    QTest::newRow("empty last paragraph") << QByteArray("{\\rtf1 uno\\par\\par}");
    QTest::newRow("fonts, colours, lists") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart1{\\pntxtb (}{\\pntxta )}}uno\\par {\\f1\\cf1 dos}\\par"
        "\\pard {\\b tres}\\par}");
    QTest::newRow("link and field") << QByteArray(
        "{\\rtf1 ver {\\field{\\*\\fldinst HYPERLINK \"http://a.example/\"}{\\fldrslt aqu\\'ed}} y "
        "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par fin}");
    QTest::newRow("word") << fixture("word2010.rtf");
    QTest::newRow("tables") << fixture("libreoffice-tables.rtf");
    QTest::newRow("nested tables") << fixture("word-nested-spans.rtf");
    QTest::newRow("page, headers") << fixture("kept/lo-headers.rtf");
    QTest::newRow("footnote") << fixture("kept/abiword-footnote.rtf");
    QTest::newRow("lists") << fixture("kept/lo-lists.rtf");
}

// The step writer must produce the same bytes as one call to RtfWriter::write for each source.
void tst_RtfWriter::stepsWriteWhatOneGoWrites()
{
    QFETCH(QByteArray, rtf);
    QVERIFY(!rtf.isEmpty());
    const auto document = readBack(rtf);
    QVERIFY(document);

    QCOMPARE(writtenInSteps(document.get()), RtfWriter::write(document.get()));
}

// Labels around the number go with the list.
void tst_RtfWriter::listNumberText()
{
    // \pnlcrm with \pnstart1 numbers items in lower-case roman from 1, with "(" before and ")"
    // after. The written \leveltext starts with its length \'03, then "(", the number placeholder
    // \'00 and ")".
    const auto document = readBack("{\\rtf1{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart1{\\pntxtb (}{\\pntxta )}}uno\\par dos\\par}");
    QVERIFY(document);
    const QByteArray rtf = RtfWriter::write(document.get());
    QVERIFY2(rtf.contains("{\\pntext\\f0 (ii)\\tab}"), rtf.constData());
    QVERIFY2(rtf.contains("\\levelnfc2\\levelnfcn2\\leveljc0\\levelstartat1\\levelfollow0{\\leveltext\\'03(\\'00);}"),
             rtf.constData());
    // shownText renders list labels, so the labels must come back from the list, not from \pntext.
    QCOMPARE(shownText(*readBack(rtf)), QStringLiteral("(i)\tuno\n(ii)\tdos"));
}

void tst_RtfWriter::listLabels()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("intro"));
    cursor.insertList(QTextListFormat::ListDecimal);
    cursor.insertText(QStringLiteral("one"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("two"));
    cursor.insertList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("dot"));

    const QByteArray rtf = RtfWriter::write(&document);
    QVERIFY2(rtf.contains("\\ls1\\ilvl0{\\pntext\\f0 2.\\tab}"), rtf.constData());
    QVERIFY2(rtf.contains("{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\levelstartat1"
                          "\\levelfollow0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"),
             rtf.constData());
    QVERIFY2(rtf.contains("\\ls2\\ilvl0{\\pntext\\f0 \\u8226\\'95\\tab}"), rtf.constData());
    QVERIFY(rtf.contains("{\\listoverride\\listid2\\listoverridecount0\\ls2}"));
    const auto back = readBack(rtf);
    QVERIFY(back);
    QCOMPARE(shownText(*back), QString::fromUtf16(u"intro\n1.\tone\n2.\ttwo\n\u2022\tdot"));
    // They come back as lists, not as label text.
    QTextList *numbered = back->findBlockByNumber(1).textList();
    QVERIFY(numbered);
    QCOMPARE(numbered->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(back->findBlockByNumber(2).textList(), numbered);
    QVERIFY(back->findBlockByNumber(3).textList());
    QCOMPARE(back->findBlockByNumber(3).textList()->format().style(), QTextListFormat::ListDisc);
    const QTextBlockFormat item = back->findBlockByNumber(1).blockFormat();
    // Items read back with the document's indent width as left margin and a hanging first line of
    // -24.
    QCOMPARE(item.leftMargin(), document.indentWidth());
    QCOMPARE(item.textIndent(), -24.0);
    // A range starting inside an item carries no label.
    QVERIFY(!RtfWriter::write(&document, 7, 9).contains("pntext"));
}

// The moc include after this is needed because tst_RtfWriter, with Q_OBJECT, is declared in this
// .cpp file.
QTEST_MAIN(tst_RtfWriter)
#include "tst_rtfwriter.moc"
