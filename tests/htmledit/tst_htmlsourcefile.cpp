/*
 * Checks HtmlSourceFile's static functions on their own, without any window. decode turns bytes
 * into text, parse splits them into editor text plus the file's line end, format and
 * formatForBrowser turn editor text back into bytes, and read and write work on files. Editor text
 * always separates lines with CRLF, and the line end found by parse is what format uses when
 * writing back. read and write report an error as a string that stays empty on success.
 */
#include "htmledit/HtmlSourceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_HtmlSourceFile : public QObject
{
    Q_OBJECT

private slots:
    void templateHasTwelveLines();
    void decode_data();
    void decode();
    void parse_data();
    void parse();
    void format_data();
    void format();
    void formatForBrowser_data();
    void formatForBrowser();
    void readAndWriteFiles();
    void failures_data();
    void failures();
};

void tst_HtmlSourceFile::templateHasTwelveLines()
{
    // The template has twelve CRLF-separated lines: eleven fixed ones and a final comment line
    // with no break after it.
    const QStringList lines = HtmlSourceFile::templateText().split(QStringLiteral("\r\n"));
    const QStringList expected = {
        "<HTML>", "", "<HEAD>", "<TITLE>Web Page</TITLE>", "</HEAD>", "", "<BODY>", "", "</BODY>", "", "</HTML>",
    };
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.mid(0, 11), expected);
    const QString comment = lines.at(11);
    QVERIFY(comment.startsWith(QLatin1String("<!--")));
    QVERIFY(comment.endsWith(u'>'));
    QVERIFY(!comment.endsWith(QLatin1String("-->")));
    QVERIFY(!HtmlSourceFile::templateText().endsWith(QLatin1String("\r\n")));
    // Every line feed in the template is part of a CRLF.
    QCOMPARE(HtmlSourceFile::templateText().count(u'\n'), HtmlSourceFile::templateText().count(QLatin1String("\r\n")));
}

void tst_HtmlSourceFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ascii") << QByteArray("<p>hola</p>") << QStringLiteral("<p>hola</p>");
    QTest::newRow("utf-8 accents") << QByteArray("Direcci\xc3\xb3n \xe2\x82\xac") << QStringLiteral("Dirección €");
    // decode keeps a UTF-8 byte order mark as a character; formatForBrowser checks for it, so a
    // second mark is not added.
    QTest::newRow("utf-8 byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
    QTest::newRow("utf-8 outside the basic plane") << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral("\U0001F600");
    QTest::newRow("windows-1252 accents") << QByteArray("Direcci\xf3n a\xf1o") << QStringLiteral("Dirección año");
    QTest::newRow("windows-1252 high range")
        << QByteArray("\x80\x85\x8a\x91\x92\x93\x94\x96\x97\x99\x9f") << QStringLiteral("€…Š‘’“”–—™Ÿ");
    QTest::newRow("windows-1252 unassigned bytes")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QStringLiteral("\u0081\u008d\u008f\u0090\u009d");
    QTest::newRow("windows-1252 no-break space") << QByteArray("a\xa0z") << QStringLiteral("a\u00a0z");
    // Bytes that are not valid UTF-8 switch the whole buffer to windows-1252, not just the bad
    // bytes; in the surrogate row all three bytes become three characters.
    QTest::newRow("truncated utf-8 is windows-1252") << QByteArray("caf\xc3") << QStringLiteral("cafÃ");
    QTest::newRow("overlong utf-8 is windows-1252") << QByteArray("\xc0\xaf") << QStringLiteral("À¯");
    QTest::newRow("utf-8 surrogate is windows-1252") << QByteArray("\xed\xa0\x80") << QStringLiteral("í\u00a0€");
}

void tst_HtmlSourceFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(HtmlSourceFile::decode(bytes), text);
}

void tst_HtmlSourceFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasLines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineEnd");

    // An empty file has no lines, so parse gives no content at all instead of one empty line.
    QTest::newRow("empty file") << QByteArray() << false << QString() << QString();
    QTest::newRow("one line without break") << QByteArray("abc") << true << "abc"
                                            << "\r\n";
    QTest::newRow("one empty line") << QByteArray("\r\n") << true << ""
                                    << "\r\n";
    QTest::newRow("crlf with final break") << QByteArray("a\r\nb\r\n") << true << "a\r\nb"
                                           << "\r\n";
    QTest::newRow("crlf without final break") << QByteArray("a\r\nb") << true << "a\r\nb"
                                              << "\r\n";
    // Only the final break is dropped: "a\r\n\r\n" keeps one empty line and becomes "a\r\n".
    QTest::newRow("trailing empty line kept") << QByteArray("a\r\n\r\n") << true << "a\r\n"
                                              << "\r\n";
    QTest::newRow("lf lines") << QByteArray("a\n\nb\n") << true << "a\r\n\r\nb"
                              << "\n";
    QTest::newRow("cr lines") << QByteArray("a\rb\r") << true << "a\r\nb"
                              << "\r";
    // The first break found sets lineEnd, here a bare line feed, while every break of any kind
    // becomes CRLF in the text.
    QTest::newRow("mixed ends, first wins") << QByteArray("a\nb\r\nc") << true << "a\r\nb\r\nc"
                                            << "\n";
    QTest::newRow("windows-1252 line") << QByteArray("ni\xf1o\r\n") << true << "niño"
                                       << "\r\n";
}

void tst_HtmlSourceFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasLines);
    QFETCH(QString, text);
    QFETCH(QString, lineEnd);

    const std::optional<HtmlSourceFile::Content> content = HtmlSourceFile::parse(bytes);
    QCOMPARE(content.has_value(), hasLines);
    if (!content)
        return;
    QCOMPARE(content->text, text);
    QCOMPARE(content->lineEnd, lineEnd);
}

void tst_HtmlSourceFile::format_data()
{
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QByteArray>("bytes");

    // Empty text is still one line, so format writes a single line end.
    QTest::newRow("empty text is one line") << ""
                                            << "\r\n"
                                            << QByteArray("\r\n");
    QTest::newRow("crlf") << "a\r\nb"
                          << "\r\n"
                          << QByteArray("a\r\nb\r\n");
    QTest::newRow("lf") << "a\r\n\r\nb"
                        << "\n"
                        << QByteArray("a\n\nb\n");
    // Each CRLF in the editor text becomes the chosen line end, and one more is added at the end.
    QTest::newRow("cr") << "a\r\nb"
                        << "\r" << QByteArray("a\rb\r");
    QTest::newRow("written as utf-8") << "niño €"
                                      << "\r\n"
                                      << QByteArray("ni\xc3\xb1o \xe2\x82\xac\r\n");
}

void tst_HtmlSourceFile::format()
{
    QFETCH(QString, editorText);
    QFETCH(QString, lineEnd);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HtmlSourceFile::format(editorText, lineEnd), bytes);
}

void tst_HtmlSourceFile::formatForBrowser_data()
{
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii as it is") << "<P>x</P>\r\n" << QByteArray("<P>x</P>\r\n\r\n");
    // Text beyond ASCII gets a UTF-8 byte order mark; ASCII text is written as it is.
    QTest::newRow("accents marked") << "<P>año</P>" << QByteArray("\xef\xbb\xbf<P>a\xc3\xb1o</P>\r\n");
    QTest::newRow("marked once") << "\ufeff<P>año</P>" << QByteArray("\xef\xbb\xbf<P>a\xc3\xb1o</P>\r\n");
}

void tst_HtmlSourceFile::formatForBrowser()
{
    QFETCH(QString, editorText);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HtmlSourceFile::formatForBrowser(editorText, QStringLiteral("\r\n")), bytes);
}

void tst_HtmlSourceFile::readAndWriteFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    const QByteArray bytes("<HTML>\n<BODY>a\xc3\xb1o</BODY>\n</HTML>\n");
    // write returns an empty string on success.
    QCOMPARE(HtmlSourceFile::write(path, bytes), QString());

    const HtmlSourceFile::ReadResult result = HtmlSourceFile::read(path);
    QCOMPARE(result.error, QString());
    QVERIFY(result.content.has_value());
    QCOMPARE(result.content->text, QStringLiteral("<HTML>\r\n<BODY>año</BODY>\r\n</HTML>"));
    // A file with line feeds reads into CRLF text and is formatted back to the same bytes with the
    // lineEnd found by read.
    QCOMPARE(HtmlSourceFile::format(result.content->text, result.content->lineEnd), bytes);
    // Hidden entries are listed too, so a leftover temporary or backup file next to the page would
    // make this comparison fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
}

void tst_HtmlSourceFile::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("writeFails");

    QTest::newRow("missing file") << "missing.html" << true << false;
    QTest::newRow("folder") << "folder" << true << true;
    QTest::newRow("below a plain file") << "plain.txt/page.html" << true << true;
    QTest::newRow("missing folder") << "nowhere/page.html" << true << true;
}

void tst_HtmlSourceFile::failures()
{
    QFETCH(QString, path);
    QFETCH(bool, readFails);
    QFETCH(bool, writeFails);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile plain(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    // read runs before write, so "missing.html" is still missing when it is read; in every row
    // read gives an error and no content.
    const HtmlSourceFile::ReadResult read = HtmlSourceFile::read(dir.filePath(path));
    QCOMPARE(!read.error.isEmpty(), readFails);
    QVERIFY(!read.content.has_value());
    // Only the missing file can be written, because its folder exists; the other three paths fail
    // on a folder, a plain file or a missing folder.
    QCOMPARE(!HtmlSourceFile::write(dir.filePath(path), "x\r\n").isEmpty(), writeFails);
}

QTEST_GUILESS_MAIN(tst_HtmlSourceFile)
#include "tst_htmlsourcefile.moc"
