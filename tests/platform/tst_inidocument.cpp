/*
 * Checks an INI document that keeps the file's own bytes: a file read and serialized untouched
 * comes back byte for byte, and edits change only the lines they touch, keeping comments, junk
 * lines, line ends, a missing final line end, a byte order mark and the windows-1252 or UTF-8
 * encoding where it can. Section and key names match without case; a key given twice reads as its
 * last occurrence, and a section named twice acts as one. Reading, setting, removing and listing
 * entries all work on the document parsed by fromBytes or load, and save writes the serialized
 * bytes.
 */
#include "platform/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_IniDocument : public QObject
{
    Q_OBJECT

private slots:
    void untouchedFileComesBackByteForByte_data();
    void untouchedFileComesBackByteForByte();
    void setValueChangesOnlyThatValue_data();
    void setValueChangesOnlyThatValue();
    void removalTakesOnlyItsLines_data();
    void removalTakesOnlyItsLines();
    void reading_data();
    void reading();
    void entriesInFirstAppearanceOrder();
    void saveWritesExactBytesAndNoTemporaryFile();
    void saveIntoMissingFolderFails();
};

void tst_IniDocument::untouchedFileComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row's bytes must survive fromBytes followed by serialize unchanged, whatever the parser
    // makes of them.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("comments, blanks and junk")
        << QByteArray("; made by hand\r\n\r\n[Settings]\r\n# other comment\r\nMainLeft=300\r\njunk\r\n=no key\r\n");
    QTest::newRow("windows-1252 bytes") << QByteArray("[Main]\nLast Path=/fotos/caf\xe9 \x80\x81\x8d\x8f\x90\x9d\n");
    QTest::newRow("utf-8 with byte order mark") << QByteArray("\xef\xbb\xbf[Main]\nA=a\xc3\xb1o\n");
    QTest::newRow("mixed line ends, none at the end") << QByteArray("[S]\r\nA=1\nB=2\r\nC=x\ry");
    // The length is given because the bytes hold NUL characters; without it the array would end at
    // the first one. Counted, the literal is 12 bytes.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01[\x00]=\n\r\r\n", 12);
    QTest::newRow("lone CR line ends") << QByteArray("[S]\rA=1\rB=2\r");
    // A lone CR may sit right before a CR LF or an LF and must still come back as its own byte.
    QTest::newRow("lone CR before CR LF and LF") << QByteArray("[S]\r\r\nA=1\r\n\rB=2\n\r");
}

void tst_IniDocument::untouchedFileComesBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(IniDocument::fromBytes(bytes).serialize(), bytes);
}

void tst_IniDocument::setValueChangesOnlyThatValue_data()
{
    QTest::addColumn<QByteArray>("before");
    // Each write is "section|key|value".
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("comments, blank and junk lines kept")
        << QByteArray("; Tarvelin\r\n[Settings]\r\nMainLeft=300\r\n\r\n# note\r\njunk line\r\n[Other]\r\nx=1\r\n")
        << QStringList{"Settings|MainLeft|450"}
        << QByteArray("; Tarvelin\r\n[Settings]\r\nMainLeft=450\r\n\r\n# note\r\njunk line\r\n[Other]\r\nx=1\r\n");
    // The new key is placed after the section's last key, before the comment and blank line that
    // follow it, and takes that key's CR LF line end.
    QTest::newRow("new key goes after the section's last key, in its line end")
        << QByteArray("[Settings]\r\nMainLeft=300\r\n; closes the section\r\n\r\n[Other]\r\nx=1\r\n")
        << QStringList{"Settings|MainTop|200"}
        << QByteArray("[Settings]\r\nMainLeft=300\r\nMainTop=200\r\n; closes the section\r\n\r\n[Other]\r\nx=1\r\n");
    // A value that windows-1252 can hold is written in it, so the file keeps one byte per
    // character, as ñ becoming the single byte shown.
    QTest::newRow("windows-1252 byte stays a byte")
        << QByteArray("[Main]\nLast Path=/fotos/caf\xe9\nName=x\n") << QStringList{"Main|Name|año"}
        << QByteArray("[Main]\nLast Path=/fotos/caf\xe9\nName=a\xf1o\n");
    // A value windows-1252 cannot hold turns the whole file to UTF-8, so the earlier é byte is
    // rewritten as its two UTF-8 bytes as well.
    QTest::newRow("windows-1252 file given a character it cannot hold turns utf-8")
        << QByteArray("[Main]\nLast Path=caf\xe9\n") << QStringList{"Main|Name|日本"}
        << QByteArray("[Main]\nLast Path=caf\xc3\xa9\nName=\xe6\x97\xa5\xe6\x9c\xac\n");
    // Here A's two bytes were read as two windows-1252 characters; once B's lone byte is replaced,
    // the rest would read as different UTF-8 text, so the file turns UTF-8 and A keeps the two
    // characters it was read as, now four bytes.
    QTest::newRow("windows-1252 file whose rest would read as other utf-8 text turns utf-8")
        << QByteArray("[Main]\nA=\xc3\xa9\nB=\xe9\n") << QStringList{"Main|B|x"}
        << QByteArray("[Main]\nA=\xc3\x83\xc2\xa9\nB=x\n");
    QTest::newRow("utf-8 stays utf-8") << QByteArray("[Main]\nA=caf\xc3\xa9\n") << QStringList{"Main|B|ñ"}
                                       << QByteArray("[Main]\nA=caf\xc3\xa9\nB=\xc3\xb1\n");
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbf[Main]\nA=1\n") << QStringList{"Main|A|2"}
                                          << QByteArray("\xef\xbb\xbf[Main]\nA=2\n");
    // A file without a final line end keeps none: an added key or section is joined with the
    // file's line end, and the new last line again ends without one.
    QTest::newRow("no line end at the end, value changed")
        << QByteArray("[S]\nA=1") << QStringList{"S|A|22"} << QByteArray("[S]\nA=22");
    QTest::newRow("no line end at the end, key added")
        << QByteArray("[S]\r\nA=1") << QStringList{"S|B|2"} << QByteArray("[S]\r\nA=1\r\nB=2");
    QTest::newRow("no line end at the end, section added")
        << QByteArray("[S]\nA=1") << QStringList{"T|B|2"} << QByteArray("[S]\nA=1\n[T]\nB=2");
    // Each line keeps its own ending: A stays CR LF, B stays LF, and the new key C takes the CR LF
    // of the section's last key.
    QTest::newRow("line ends kept per line") << QByteArray("[S]\r\nA=1\nB=2\r\n") << QStringList{"S|A|5", "S|C|3"}
                                             << QByteArray("[S]\r\nA=5\nB=2\r\nC=3\r\n");
    QTest::newRow("lone CR ends kept when another value changes")
        << QByteArray("[S]\rA=1\rB=2\r\n") << QStringList{"S|B|7"} << QByteArray("[S]\rA=1\rB=7\r\n");
    QTest::newRow("lone CR file gets its new key in a lone CR")
        << QByteArray("[S]\rA=1\r") << QStringList{"S|C|3"} << QByteArray("[S]\rA=1\rC=3\r");
    // Only the last A changes, since that is the occurrence reading returns; the first A is left
    // as it was.
    QTest::newRow("duplicate key: the last one, the one read, changes")
        << QByteArray("[S]\nA=1\nB=0\nA=2\n") << QStringList{"S|A|3"} << QByteArray("[S]\nA=1\nB=0\nA=3\n");
    // S and s name the same section, so C goes after the last line of the later block, and a write
    // to s changes A in the earlier block.
    QTest::newRow("section named twice: new key after its last line")
        << QByteArray("[S]\nA=1\n[T]\nx=1\n[s]\nB=2\n") << QStringList{"S|C|3", "s|A|9"}
        << QByteArray("[S]\nA=9\n[T]\nx=1\n[s]\nB=2\nC=3\n");
    QTest::newRow("new section at the end, in the file's line end")
        << QByteArray("[S]\r\nA=1\r\n\r\n") << QStringList{"New Section|B|2"}
        << QByteArray("[S]\r\nA=1\r\n\r\n[New Section]\r\nB=2\r\n");
    // An empty file has no line end to copy, so LF is used.
    QTest::newRow("empty file") << QByteArray() << QStringList{"S|K|v", "S|L|w"} << QByteArray("[S]\nK=v\nL=w\n");
    // The key is found ignoring case and surrounding spaces; the file's spelling and the spaces
    // around the key stay, while the spaces around the old value go with it.
    QTest::newRow("key spelt and spaced as the file has it")
        << QByteArray("[Main]\n  Last Path  =  /x  \n") << QStringList{"MAIN|  last path  |/y"}
        << QByteArray("[Main]\n  Last Path  =/y\n");
    // Each CR and LF in a value becomes a space, so CR LF gives two spaces, and the value reads
    // back that way, as checked in the loop below.
    QTest::newRow("value with a line break stays on its line")
        << QByteArray("[S]\nA=1\n") << QStringList{"S|A|one\r\ntwo"} << QByteArray("[S]\nA=one  two\n");
    // The A above the first header belongs to no section, so writing A in S adds a new key there.
    QTest::newRow("lines before the first section are not entries")
        << QByteArray("A=top\n; c\n[S]\nB=1\n") << QStringList{"S|A|2"} << QByteArray("A=top\n; c\n[S]\nB=1\nA=2\n");
    // A commented key does not count as a key; with no key in S, the new one goes right after the
    // header, before the comment.
    QTest::newRow("commented key is not the key")
        << QByteArray("[S]\n;A=old\n") << QStringList{"S|A|new"} << QByteArray("[S]\nA=new\n;A=old\n");
}

void tst_IniDocument::setValueChangesOnlyThatValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    IniDocument doc = IniDocument::fromBytes(before);
    for (const QString &write : writes) {
        const QStringList parts = write.split(u'|');
        doc.setValue(parts.at(0), parts.at(1), parts.at(2));
        // The value read back must match the written one with each CR and LF turned into a space.
        QCOMPARE(doc.value(parts.at(0), parts.at(1)), QString(parts.at(2)).replace(u'\r', u' ').replace(u'\n', u' '));
    }
    QCOMPARE(doc.serialize(), after);
}

void tst_IniDocument::removalTakesOnlyItsLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key"); // empty: the whole section
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QByteArray>("after");

    // The key is matched without case, and only its line goes; the comment above it stays.
    QTest::newRow("key, comments kept") << QByteArray("[S]\r\n; c\r\nA=1\r\nB=2\r\n") << "S"
                                        << "a" << true << QByteArray("[S]\r\n; c\r\nB=2\r\n");
    // Every occurrence of the key is removed, not only the last one read.
    QTest::newRow("key given twice goes whole") << QByteArray("[S]\nA=1\nB=2\nA=3\n") << "S"
                                                << "A" << true << QByteArray("[S]\nB=2\n");
    QTest::newRow("absent key") << QByteArray("[S]\nA=1") << "S"
                                << "B" << false << QByteArray("[S]\nA=1");
    QTest::newRow("key of a windows-1252 file") << QByteArray("[S]\nA=caf\xe9\nB=1\n") << "S"
                                                << "B" << true << QByteArray("[S]\nA=caf\xe9\n");
    // Every block named S, in any case, goes with its comments and blank lines up to the next
    // header, while the lines above the first header stay.
    QTest::newRow("section with its lines, every time it is named")
        << QByteArray("; top\n[S]\nA=1\n; in S\n\n[T]\nB=2\n[s]\nC=3\n") << "S"
        << "" << true << QByteArray("; top\n[T]\nB=2\n");
    QTest::newRow("absent section") << QByteArray("x\n[S]\n") << "T"
                                    << "" << false << QByteArray("x\n[S]\n");
}

void tst_IniDocument::removalTakesOnlyItsLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, removed);
    QFETCH(QByteArray, after);
    IniDocument doc = IniDocument::fromBytes(before);
    // Both removals report whether anything was removed, so an absent key or section gives false
    // and leaves the bytes as they were.
    QCOMPARE(key.isEmpty() ? doc.removeSection(section) : doc.removeKey(section, key), removed);
    QCOMPARE(doc.serialize(), after);
}

void tst_IniDocument::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // null: absent

    QTest::newRow("plain") << QByteArray("[S]\nA=1\n") << "S"
                           << "A"
                           << "1";
    QTest::newRow("names without case") << QByteArray("[Settings]\nMainLeft=1\n") << "SETTINGS"
                                        << "mainleft"
                                        << "1";
    // The value is everything after the first equals sign, with its spaces kept and without the
    // line end.
    QTest::newRow("value kept literally") << QByteArray("[S]\nA= x = y \r\n") << "S"
                                          << "A"
                                          << " x = y ";
    QTest::newRow("lone CR ends the value") << QByteArray("[S]\rA=1\rB=2\n") << "S"
                                            << "A"
                                            << "1";
    QTest::newRow("lone CR between keys") << QByteArray("[S]\nA=1\rB=2\r\n") << "S"
                                          << "B"
                                          << "2";
    QTest::newRow("last of a duplicate key") << QByteArray("[S]\nA=1\nA=2\n") << "S"
                                             << "A"
                                             << "2";
    // The second block of S adds B without hiding A from the first block.
    QTest::newRow("section named twice") << QByteArray("[S]\nA=1\n[T]\n[S]\nB=2\n") << "S"
                                         << "A"
                                         << "1";
    // The file is not valid UTF-8, so it is read as windows-1252 and its bytes come back as the
    // characters shown.
    QTest::newRow("windows-1252") << QByteArray("[S]\nA=caf\xe9\x80\n") << "S"
                                  << "A"
                                  << "café€";
    QTest::newRow("utf-8 with byte order mark") << QByteArray("\xef\xbb\xbf[S]\nA=\xc3\xb1\n") << "S"
                                                << "A"
                                                << "ñ";
    QTest::newRow("comment") << QByteArray("[S]\n;A=1\n") << "S"
                             << "A" << QString();
    QTest::newRow("before any section") << QByteArray("A=1\n[S]\n") << "S"
                                        << "A" << QString();
    // A line with nothing before the equals sign gives no entry, so an empty key is absent.
    QTest::newRow("empty key") << QByteArray("[S]\n=1\n") << "S"
                               << "" << QString();
    // A header without its closing bracket opens no section, so A belongs to none and S does not
    // exist.
    QTest::newRow("unterminated section header") << QByteArray("[S\nA=1\n") << "S"
                                                 << "A" << QString();
}

void tst_IniDocument::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const IniDocument doc = IniDocument::fromBytes(bytes);
    // A null expected value means absent: contains must be false and value must return the given
    // default.
    QCOMPARE(doc.contains(section, key), !value.isNull());
    QCOMPARE(doc.value(section, key, QStringLiteral("dflt")), value.isNull() ? QStringLiteral("dflt") : value);
}

void tst_IniDocument::entriesInFirstAppearanceOrder()
{
    // Sections are listed once each, under their first spelling; entries join every block of the
    // section, in the order keys first appear, each with its last value, so URL2 keeps first place
    // but reads c.
    const IniDocument doc = IniDocument::fromBytes("[H]\nURL2=b\n; c\nURL1=a\n[x]\ny=1\n[h]\nURL2=c\nURL3=d\n");
    QCOMPARE(doc.sections(), QStringList({"H", "x"}));
    const QList<IniDocument::Entry> entries = doc.entries(QStringLiteral("h"));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).key, QStringLiteral("URL2"));
    QCOMPARE(entries.at(0).value, QStringLiteral("c"));
    QCOMPARE(entries.at(1).key, QStringLiteral("URL1"));
    QCOMPARE(entries.at(2).key, QStringLiteral("URL3"));
}

void tst_IniDocument::saveWritesExactBytesAndNoTemporaryFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tarvelin.ini"));
    {
        // The file is closed at the end of the block, so its bytes are on disk before load reads
        // them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; mine\r\n[Settings]\r\nMainLeft=1\r\nName=caf\xe9\r\n");
    }
    IniDocument doc = IniDocument::load(path);
    doc.setValue(QStringLiteral("Settings"), QStringLiteral("MainLeft"), QStringLiteral("2"));
    QVERIFY(doc.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the edited value changes; the comment, CR LF ends and the windows-1252 byte stay as
    // they were.
    QCOMPARE(file.readAll(), QByteArray("; mine\r\n[Settings]\r\nMainLeft=2\r\nName=caf\xe9\r\n"));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // still be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Tarvelin.ini"}));
}

void tst_IniDocument::saveIntoMissingFolderFails()
{
    QTemporaryDir dir;
    IniDocument doc;
    doc.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // Saving into a folder that does not exist fails, and the check below shows that neither the
    // folder nor any file was created.
    QVERIFY(!doc.save(dir.filePath(QStringLiteral("missing/x.ini"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_IniDocument)
#include "tst_inidocument.moc"
