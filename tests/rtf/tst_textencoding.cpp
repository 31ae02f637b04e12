/*
 * Tests TextEncoding's Windows-1252 encoding, decoding and fit check, and its UTF-8 check with a
 * Windows-1252 fallback. Each *_data slot adds named columns and rows, and the slot of the same
 * name without the suffix fetches those columns by name and runs once per row. A column renamed in
 * one place and not the other fails at fetch time.
 */
#include "rtf/TextEncoding.h"

#include <QtTest>

class tst_TextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void everyByteComesBack();
    void encode_data();
    void encode();
    void isUtf8_data();
    void isUtf8();
};

void tst_TextEncoding::everyByteComesBack()
{
    QByteArray bytes;
    // Every byte value from 0 to 255 must decode to exactly one character and encode back
    // unchanged. This includes the bytes the page leaves unassigned, which the row at 41 shows
    // keep their control code.
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QString text = TextEncoding::decodeWindows1252(bytes);
    QCOMPARE(text.size(), 256);
    QVERIFY(TextEncoding::fitsWindows1252(text));
    QCOMPARE(TextEncoding::encodeWindows1252(text), bytes);
}

void tst_TextEncoding::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");

    QTest::newRow("ascii") << QStringLiteral("abc 123") << QByteArray("abc 123") << true;
    QTest::newRow("latin-1 letters") << QStringLiteral("café ñ ÿ") << QByteArray("caf\xe9 \xf1 \xff") << true;
    QTest::newRow("high range") << QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
                                << QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94"
                                              "\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e\x9f")
                                << true;
    QTest::newRow("unassigned bytes keep their control code")
        << QStringLiteral("\u0081\u008d\u008f\u0090\u009d") << QByteArray("\x81\x8d\x8f\x90\x9d") << true;
    // The high range row gives bytes 0x80 and 0x99 to other characters. The code points U+0080 and
    // U+0099 therefore have no byte of their own, each becomes '?', and fits is false.
    QTest::newRow("control codes the page gives to letters")
        << QStringLiteral("a\u0080\u0099z") << QByteArray("a??z") << false;
    // Each code point outside the page gives one '?', but the emoji gives two. QString holds it as
    // a surrogate pair of two UTF-16 units.
    QTest::newRow("outside the page") << QStringLiteral("ā Ω 日 \U0001F600") << QByteArray("? ? ? ??") << false;
    QTest::newRow("nul kept") << QString(QChar(0)) << QByteArray(1, '\0') << true;
}

void tst_TextEncoding::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    QCOMPARE(TextEncoding::encodeWindows1252(text), bytes);
    QCOMPARE(TextEncoding::fitsWindows1252(text), fits);
    // Decoding is checked only for rows that fit: in the other rows the '?' bytes would decode
    // back to '?', not to the original text.
    if (fits)
        QCOMPARE(TextEncoding::decodeWindows1252(bytes), text);
}

void tst_TextEncoding::isUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");

    // Empty input counts as UTF-8 and decodes to an empty string.
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("ascii") << QByteArray("plain") << true << QStringLiteral("plain");
    QTest::newRow("accents") << QByteArray("caf\xc3\xa9") << true << QStringLiteral("café");
    // The byte order mark is accepted as UTF-8 and dropped from the decoded text.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfx") << true << QStringLiteral("x");
    // In the rows that are not UTF-8, the fallback maps one byte to one character. The overlong
    // pair C0 AF gives two characters, and the three-byte surrogate gives three.
    QTest::newRow("windows-1252 accent") << QByteArray("caf\xe9") << false << QStringLiteral("café");
    QTest::newRow("cut off at the end") << QByteArray("caf\xc3") << false << QStringLiteral("cafÃ");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false << QStringLiteral("À¯");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false << QStringLiteral("í\u00a0€");
}

void tst_TextEncoding::isUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QCOMPARE(TextEncoding::isUtf8(bytes), utf8);
    QCOMPARE(TextEncoding::decodeUtf8OrWindows1252(bytes), text);
}

QTEST_GUILESS_MAIN(tst_TextEncoding)
#include "tst_textencoding.moc"
