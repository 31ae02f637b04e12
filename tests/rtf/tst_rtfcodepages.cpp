/*
 * Tests how RtfReader turns bytes into Unicode: document code pages set by \ansicpg, per-font code
 * pages set by \fcharset, the symbol charset 2, and whole sample files read from the test data
 * folder. Each row is read into a fresh document and its raw text is compared. A second test reads
 * the symbol-font sample and checks that its letters are not set in the Symbol font and that the
 * resolved font has a glyph for each of them.
 */
#include "rtf/RtfReader.h"
#include "support/TextFragments.h"

#include <QFile>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

using TestSupport::formatOf;

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/rtf/codepages/") + QLatin1String(name));
    // A missing or unreadable file gives an empty array, which text rejects before comparing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readText(QTextDocument &document, const QByteArray &rtf)
{
    QTextCursor cursor(&document);
    RtfReader::insert(rtf, cursor);
    // Blocks are joined by QChar::ParagraphSeparator in the raw text; turning it into \n lets the
    // expected strings use line breaks.
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

bool drawable(const QTextDocument &document, const QString &text)
{
    QFont font = document.defaultFont();
    // resolve fills the properties that the text's own format leaves unset from the document's
    // default font.
    font = formatOf(document, text).font().resolve(font);
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QChar c : text) {
        // Spaces are skipped; any other character without a glyph in that font fails the check.
        if (!c.isSpace() && !raw.supportsCharacter(c))
            return false;
    }
    return true;
}

QByteArray inFont(int charset, const QByteArray &bytes)
{
    // The bytes sit in f1 with the given charset, between two x set in f0 with charset 0. A row
    // expecting xéx for inFont(77, \'8e) shows the bytes decoded by f1's charset and the text
    // after the group back in f0.
    return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset" + QByteArray::number(charset)
           + " Geneva;}}\\f0 x{\\f1 " + bytes + "}x}";
}

} // namespace

class tst_RtfCodePages : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void symbolLettersAreDrawn_data();
    void symbolLettersAreDrawn();
};

void tst_RtfCodePages::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("mac roman document") << fixture("mac-roman.rtf") << QStringLiteral("Café crème “hola” • €");
    QTest::newRow("mac japanese document") << fixture("mac-japanese.rtf") << QStringLiteral("日本語");
    QTest::newRow("symbol font document")
        << fixture("symbol-font.rtf")
        << QStringLiteral("Greek: αβγ Δ Ω\nArrows: →←↑↓⇔\nMath: ≥≤≠∞√∑∫∂\nNamed Symbol: π\n"
                          "Unicode in Symbol: αβ\nPictures: l");

    // With no font charset, the document code page decodes the bytes: \'8e\'a5 under 10000 reads
    // as é•.
    QTest::newRow("ansicpg 10000") << QByteArray("{\\rtf1\\ansi\\ansicpg10000 \\'8e\\'a5}") << QStringLiteral("é•");
    // In these two-byte code pages, a lead byte and a trail byte make one character: four bytes
    // give two characters here.
    QTest::newRow("ansicpg 10001") << QByteArray("{\\rtf1\\ansi\\ansicpg10001 \\'82\\'a0\\'83\\'5c}")
                                   << QStringLiteral("あソ");
    QTest::newRow("ansicpg 10002") << QByteArray("{\\rtf1\\ansi\\ansicpg10002 \\'a4\\'a4}") << QStringLiteral("中");
    QTest::newRow("ansicpg 10003") << QByteArray("{\\rtf1\\ansi\\ansicpg10003 \\'c7\\'d1}") << QStringLiteral("한");
    QTest::newRow("ansicpg 10004") << QByteArray("{\\rtf1\\ansi\\ansicpg10004 \\'c7}") << QStringLiteral("ا");
    QTest::newRow("ansicpg 10005") << QByteArray("{\\rtf1\\ansi\\ansicpg10005 \\'e0}") << QStringLiteral("א");
    QTest::newRow("ansicpg 10006") << QByteArray("{\\rtf1\\ansi\\ansicpg10006 \\'f0}") << QStringLiteral("π");
    QTest::newRow("ansicpg 10007") << QByteArray("{\\rtf1\\ansi\\ansicpg10007 \\'80\\'81\\'82}")
                                   << QStringLiteral("АБВ");
    QTest::newRow("ansicpg 10008") << QByteArray("{\\rtf1\\ansi\\ansicpg10008 \\'d6\\'d0}") << QStringLiteral("中");

    QTest::newRow("fcharset 77 mac roman") << inFont(77, "\\'8e") << QStringLiteral("xéx");
    QTest::newRow("fcharset 78 mac japanese") << inFont(78, "\\'93\\'fa") << QStringLiteral("x日x");
    QTest::newRow("fcharset 79 mac korean") << inFont(79, "\\'c7\\'d1") << QStringLiteral("x한x");
    QTest::newRow("fcharset 80 mac simplified chinese") << inFont(80, "\\'d6\\'d0") << QStringLiteral("x中x");
    QTest::newRow("fcharset 81 mac traditional chinese") << inFont(81, "\\'a4\\'a4") << QStringLiteral("x中x");
    QTest::newRow("fcharset 83 mac hebrew") << inFont(83, "\\'e0") << QStringLiteral("xאx");
    QTest::newRow("fcharset 84 mac arabic") << inFont(84, "\\'c7") << QStringLiteral("xاx");
    QTest::newRow("fcharset 85 mac greek") << inFont(85, "\\'f0") << QStringLiteral("xπx");
    QTest::newRow("fcharset 86 mac turkish") << inFont(86, "\\'db") << QStringLiteral("xğx");
    QTest::newRow("fcharset 87 mac thai") << inFont(87, "\\'a1") << QStringLiteral("xกx");
    QTest::newRow("fcharset 88 mac central european") << inFont(88, "\\'82") << QStringLiteral("xāx");
    QTest::newRow("fcharset 89 mac cyrillic") << inFont(89, "\\'80") << QStringLiteral("xАx");

    // Charset 2 maps bytes to the symbol letters they stand for: a, b and c become α, β and χ, and
    // \'b7 becomes •.
    QTest::newRow("fcharset 2 symbol letters") << inFont(2, "abc \\'b7") << QStringLiteral("xαβχ •x");
    // Bytes with no symbol letter keep a private-use code point, U+F000 plus the byte: \'f0
    // becomes U+F0F0.
    QTest::newRow("symbol font draws nothing there") << inFont(2, "\\'f0\\'ff") << QStringLiteral("x\uf0f0\uf0ffx");
    QTest::newRow("unicode outside a symbol font stays")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0\\uc1 \\u61537?}") << QStringLiteral("\uf061");
    // A charset 2 font named Wingdings 2 is not mapped to symbol letters: its bytes stay as read.
    QTest::newRow("wingdings bytes stay ansi")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset2 Wingdings 2;}}\\f0 {\\f1 lu}}")
        << QStringLiteral("lu");
}

void tst_RtfCodePages::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    // Guards against a missing fixture file, which would otherwise only compare an empty read.
    QVERIFY(!rtf.isEmpty());
    QTextDocument document;
    QCOMPARE(readText(document, rtf), text);
}

void tst_RtfCodePages::symbolLettersAreDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("greek") << QStringLiteral("αβγ Δ Ω");
    QTest::newRow("arrows") << QStringLiteral("→←↑↓");
    QTest::newRow("math") << QStringLiteral("≥≤≠∞√∑");
    QTest::newRow("font named symbol") << QStringLiteral("π");
}

void tst_RtfCodePages::symbolLettersAreDrawn()
{
    // The installed Symbol font is symbol-encoded: asked for the Unicode
    // letters, it would draw nothing.
    QFETCH(QString, text);
    QTextDocument document;
    readText(document, fixture("symbol-font.rtf"));
    // The letters must be set in some family other than Symbol.
    QVERIFY(!formatOf(document, text).fontFamilies().toStringList().contains(QStringLiteral("Symbol")));
    QVERIFY(drawable(document, text));
}

QTEST_MAIN(tst_RtfCodePages)
#include "tst_rtfcodepages.moc"
