/*
 * Tests PlainTextFile, which detects a file's encoding, byte order mark and line ending from its
 * bytes, decodes the bytes to text with LF line ends, and encodes text back. Each data row is a
 * round trip: detect, then decode must give the expected text, and encoding that text must give
 * back the original bytes. So the detected settings must hold everything needed to rebuild the
 * file. A default-constructed PlainTextFile writes UTF-8 with LF.
 */
#include "platform/PlainTextFile.h"

#include <QtTest>

using Encoding = PlainTextFile::Encoding;

class tst_PlainTextFile : public QObject
{
    Q_OBJECT

private slots:
    void readAndWrittenBack_data();
    void readAndWrittenBack();
    void newFileIsUtf8WithLineFeeds();
    void characterOutsideWindows1252BecomesQuestionMark();
};

void tst_PlainTextFile::readAndWrittenBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The encoding is stored as an int column and compared as int(file.encoding()), since the enum
    // is not declared as a metatype in this file.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("lineEnd");

    const QString accented = QString::fromUtf8("café\nmañana\n");
    // The literal is split after the escape so the following a is not read as another hex digit of
    // it.
    QTest::newRow("UTF-8, LF") << QByteArray("caf\xc3\xa9\nma\xc3\xb1"
                                             "ana\n")
                               << accented << int(Encoding::Utf8) << false << "\n";
    // Every line ending decodes to a plain \n, and the detected ending is put back when encoding.
    QTest::newRow("UTF-8, CR LF") << QByteArray("caf\xc3\xa9\r\nma\xc3\xb1"
                                                "ana\r\n")
                                  << accented << int(Encoding::Utf8) << false << "\r\n";
    QTest::newRow("UTF-8, CR") << QByteArray("caf\xc3\xa9\rma\xc3\xb1"
                                             "ana\r")
                               << accented << int(Encoding::Utf8) << false << "\r";
    QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf"
                                                   "caf\xc3\xa9\nma\xc3\xb1"
                                                   "ana\n")
                                     << accented << int(Encoding::Utf8) << true << "\n";
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9\r\nma\xf1"
                                                "ana \x80\r\n")
                                  << QString::fromUtf8("café\nmañana €\n") << int(Encoding::Windows1252) << false
                                  << "\r\n";
    // The length is given explicitly because the bytes contain zeros, which would otherwise end
    // the literal early.
    QTest::newRow("UTF-16 LE with mark") << QByteArray("\xff\xfe"
                                                       "a\0\xe9\0\r\0\n\0",
                                                       10)
                                         << QString::fromUtf8("aé\n") << int(Encoding::Utf16LE) << true << "\r\n";
    QTest::newRow("UTF-16 BE with mark") << QByteArray("\xfe\xff\0a\0\xe9\0\n", 8) << QString::fromUtf8("aé\n")
                                         << int(Encoding::Utf16BE) << true << "\n";
    // The one CR LF seen still decides the line ending, and encoding adds none after the last
    // line.
    QTest::newRow("no line end at the end")
        << QByteArray("uno\r\ndos") << "uno\ndos" << int(Encoding::Utf8) << false << "\r\n";
    // With no line ending in the file, LF is used.
    QTest::newRow("single line") << QByteArray("solo") << "solo" << int(Encoding::Utf8) << false << "\n";
    QTest::newRow("empty") << QByteArray() << "" << int(Encoding::Utf8) << false << "\n";
    // A multi-byte sequence cut off at the end is not UTF-8.
    QTest::newRow("cut-off UTF-8") << QByteArray("fin\xc3") << QString::fromUtf8("finÃ") << int(Encoding::Windows1252)
                                   << false << "\n";
}

void tst_PlainTextFile::readAndWrittenBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, lineEnd);

    const PlainTextFile file = PlainTextFile::detect(bytes);
    QCOMPARE(int(file.encoding()), encoding);
    QCOMPARE(file.hasByteOrderMark(), byteOrderMark);
    QCOMPARE(file.lineEnd(), lineEnd);
    QCOMPARE(file.decode(bytes), text);
    // Encoding the decoded text must reproduce the exact bytes, byte order mark included.
    QCOMPARE(file.encode(text), bytes);
}

void tst_PlainTextFile::newFileIsUtf8WithLineFeeds()
{
    QCOMPARE(PlainTextFile().encode(QString::fromUtf8("año\n中文")),
             QByteArray("a\xc3\xb1o\n\xe4\xb8\xad\xe6\x96\x87"));
}

void tst_PlainTextFile::characterOutsideWindows1252BecomesQuestionMark()
{
    const PlainTextFile file = PlainTextFile::detect("caf\xe9");
    // A character outside Windows-1252 is written as '?', while é and € keep their single bytes.
    QCOMPARE(file.encode(QString::fromUtf8("é中€")), QByteArray("\xe9?\x80"));
}

QTEST_MAIN(tst_PlainTextFile)
#include "tst_plaintextfile.moc"
