/*
 * Exercises the favourites file, the search-engine table and the background colour file through
 * their static functions, and each test row works in a fresh temporary folder made by init(). The
 * favourites tests pin the exact bytes on disk: entries end in CR LF, are sorted without regard to
 * case and are written back in UTF-8. Reading accepts CR, LF or CR LF line ends and either UTF-8
 * or Windows-1252 bytes. writeFile() sets the starting bytes and fileBytes() reads the result, so
 * neither step goes through the code under test.
 */
#include "browser/BackgroundColor.h"
#include "browser/FavoritesFile.h"
#include "browser/SearchEngines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using AddResult = FavoritesFile::AddResult;
// Registered so AddResult can sit in a data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(AddResult)

class tst_FavoritesFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addKeepsFileSorted_data();
    void addKeepsFileSorted();
    void deleteSeparatesEntriesWithExtraCr_data();
    void deleteSeparatesEntriesWithExtraCr();
    void readsLinesAndCodePages_data();
    void readsLinesAndCodePages();
    void unwritableFileLosesNothing();
    void folderInPlaceOfFileFails();
    void searchAddresses_data();
    void searchAddresses();
    void colourFileLine_data();
    void colourFileLine();

private:
    QByteArray fileBytes() const;
    void writeFile(const QByteArray &bytes) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_FavoritesFile::init()
{
    // A new folder for every test function and data row, so no row sees a file that an earlier row
    // left behind; replacing the pointer removes the old folder.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("Favorites.txt"));
}

QByteArray tst_FavoritesFile::fileBytes() const
{
    QFile file(m_path);
    // A marker in place of the bytes makes a missing or unreadable file fail the comparison
    // visibly, instead of matching an expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void tst_FavoritesFile::writeFile(const QByteArray &bytes) const
{
    QFile file(m_path);
    // QVERIFY in a helper returns only from the helper; the calling test goes on after a failed
    // open.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void tst_FavoritesFile::addKeepsFileSorted_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddResult>("result");
    QTest::addColumn<QByteArray>("after");

    // The listed column stands for what the window's list holds; add() checks for duplicates
    // against it, not against the file.
    QTest::newRow("first into empty file")
        << QByteArray() << QStringList() << "b" << AddResult::Added << QByteArray("b\r\n");
    // Sorting ignores case, so A goes before b, and the new entry keeps its own spelling.
    QTest::newRow("sorted without case") << QByteArray("b\r\n") << QStringList{"b"} << "A" << AddResult::Added
                                         << QByteArray("A\r\nb\r\n");
    QTest::newRow("third goes last") << QByteArray("A\r\nb\r\n") << QStringList{"A", "b"} << "c" << AddResult::Added
                                     << QByteArray("A\r\nb\r\nc\r\n");
    // A duplicate is reported as AlreadyListed and leaves the file untouched.
    QTest::newRow("duplicate refused") << QByteArray("A\r\nb\r\n") << QStringList{"A", "b"} << "b"
                                       << AddResult::AlreadyListed << QByteArray("A\r\nb\r\n");
    // The duplicate test is case-sensitive: B beside b counts as a second entry and is written
    // after it.
    QTest::newRow("other case is no duplicate")
        << QByteArray("b\r\n") << QStringList{"b"} << "B" << AddResult::Added << QByteArray("b\r\nB\r\n");
    // The comparison uses the address as typed, spaces included, so it is no duplicate; the file
    // gets it trimmed, and the two equal lines follow each other.
    QTest::newRow("spaces trimmed, not seen as duplicate")
        << QByteArray("x.example\r\n") << QStringList{"x.example"} << "  x.example " << AddResult::Added
        << QByteArray("x.example\r\nx.example\r\n");
    // With an empty list no duplicate can be found, even when the file already holds the address.
    QTest::newRow("no duplicate test while the list is empty")
        << QByteArray("a\r\n") << QStringList() << "a" << AddResult::Added << QByteArray("a\r\na\r\n");
    // An empty address adds no line, yet the file is still rewritten in sorted order and the
    // result is still Added.
    QTest::newRow("empty address adds nothing")
        << QByteArray("b\r\na\r\n") << QStringList{"b", "a"} << "" << AddResult::Added << QByteArray("a\r\nb\r\n");
    // Rewriting drops blank lines, the stray CR among them, and trims each entry, so the sort sees
    // k, m and z.
    QTest::newRow("blank lines and entry spaces dropped")
        << QByteArray("  z \r\r\n\r\n m\r\n") << QStringList{"  z ", " m"} << "k" << AddResult::Added
        << QByteArray("k\r\nm\r\nz\r\n");
    // The starting bytes are not valid UTF-8, so they are read as Windows-1252; they are then
    // written back as UTF-8, with the new entry sorted first.
    QTest::newRow("written as utf-8") << QByteArray("\xe9t\xe9\r\n") << QStringList{"été"} << "ápice"
                                      << AddResult::Added << QByteArray("ápice\r\nété\r\n");
}

void tst_FavoritesFile::addKeepsFileSorted()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, listed);
    QFETCH(QString, address);
    QFETCH(AddResult, result);
    QFETCH(QByteArray, after);

    writeFile(before);
    QCOMPARE(FavoritesFile::add(m_path, address, listed), result);
    QCOMPARE(fileBytes(), after);
}

void tst_FavoritesFile::deleteSeparatesEntriesWithExtraCr_data()
{
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QByteArray>("bytes");

    // writeAfterDelete() puts CR LF, CR, CR LF between entries. The lone CR reads back as an empty
    // line that read() skips, so the list round-trips.
    QTest::newRow("two left") << QStringList{"a", "c"} << QByteArray("a\r\n\r\r\nc\r\n");
    QTest::newRow("three left") << QStringList{"a", "b", "c"} << QByteArray("a\r\n\r\r\nb\r\n\r\r\nc\r\n");
    // A single entry gets no separator, only its own CR LF; no entries at all give an empty file.
    QTest::newRow("one left") << QStringList{"only"} << QByteArray("only\r\n");
    QTest::newRow("none left") << QStringList() << QByteArray();
}

void tst_FavoritesFile::deleteSeparatesEntriesWithExtraCr()
{
    QFETCH(QStringList, remaining);
    QFETCH(QByteArray, bytes);

    writeFile("a\r\nb\r\nc\r\n");
    QVERIFY(FavoritesFile::writeAfterDelete(m_path, remaining));
    QCOMPARE(fileBytes(), bytes);
    QCOMPARE(FavoritesFile::read(m_path), remaining);
}

void tst_FavoritesFile::readsLinesAndCodePages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    // A lone CR ends a line, and the last line needs no line end.
    QTest::newRow("lone cr and no final line end") << QByteArray("a\rb") << QStringList{"a", "b"};
    QTest::newRow("linux line ends") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    // Blank and all-space lines are skipped when reading, but an entry keeps its own spaces.
    QTest::newRow("blank lines skipped, spaces kept") << QByteArray(" a \r\n   \r\n\r\nb") << QStringList{" a ", "b"};
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9\r\n") << QStringList{"café"};
    // Bytes that fail as UTF-8 fall back to Windows-1252, which gives both the accented letter and
    // the euro sign here.
    QTest::newRow("windows-1252") << QByteArray("caf\xe9 \x80\r\n") << QStringList{"café €"};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void tst_FavoritesFile::readsLinesAndCodePages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    writeFile(bytes);
    QCOMPARE(FavoritesFile::read(m_path), entries);
}

void tst_FavoritesFile::unwritableFileLosesNothing()
{
    // Permission bits do not stop root, so the folder could still be written and the test would
    // prove nothing.
    if (::geteuid() == 0)
        QSKIP("Permissions do not bind the root user");
    writeFile("a\r\n");
    // Read and search only: nothing new can be written into the folder, while the old file can
    // still be read.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
    QCOMPARE(FavoritesFile::add(m_path, QStringLiteral("b"), {QStringLiteral("a")}), AddResult::Failed);
    QVERIFY(!FavoritesFile::writeAfterDelete(m_path, {}));
    // Write permission comes back before the final read, so the temporary folder can be removed
    // afterwards.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(fileBytes(), QByteArray("a\r\n"));
}

void tst_FavoritesFile::folderInPlaceOfFileFails()
{
    // A folder with the file's name: read() gives no list at all, both writes fail, and the folder
    // stays as it was.
    QVERIFY(QDir().mkpath(m_path));
    QCOMPARE(FavoritesFile::read(m_path), std::nullopt);
    QCOMPARE(FavoritesFile::add(m_path, QStringLiteral("b"), {}), AddResult::Failed);
    QVERIFY(!FavoritesFile::writeAfterDelete(m_path, {QStringLiteral("a")}));
    QVERIFY(QFileInfo(m_path).isDir());
}

void tst_FavoritesFile::searchAddresses_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("prompt");

    // The words go into the address as typed, with no percent-encoding, so spaces and ampersands
    // pass straight through.
    QTest::newRow("yahoo two words") << "mnuSearchYahoo"
                                     << "dos palabras"
                                     << "http://search.yahoo.com/bin/search?p=dos palabras"
                                     << "Escriba lo que busca en la Web.";
    // Empty words still give the address, which then ends at the query field.
    QTest::newRow("lycos cancelled") << "mnuSearchLycos"
                                     << ""
                                     << "http://www.lycos.com/cgi-bin/pursuit?cat=dir&query="
                                     << "Escriba lo que busca en la Web.";
    // For this engine the words sit in the middle, with fixed parameters after them.
    QTest::newRow("astalavista words in the middle")
        << "mnuSearchAsta"
        << "a&b c"
        << "http://www.astalavista.com/cgi-bin/robot/robot/?srch=a&b c&project=robot&gfx=robot"
        << "Escriba lo que quiere buscar en la Web.";
    QTest::newRow("altavista") << "mnuSearchAltavista"
                               << " x "
                               << "http://www.altavista.com/cgi-bin/query?pg=q&what=web&fmt=.&q= x "
                               << "Escriba que quiere buscar en la Web.";
    QTest::newRow("dogpile") << "mnuSearchDogpile"
                             << "q"
                             << "http://www.dogpile.com/texis/search?fs=web&to=thirty&q=q"
                             << "Escriba lo que quiere buscar en la Web.";
    QTest::newRow("excite") << "mnuSearchExcite"
                            << "q"
                            << "http://www.excite.com/search.gw?trace=a&search=q"
                            << "Escriba lo que busca en la Web.";
    QTest::newRow("hotbot") << "mnuSearchHotbot"
                            << "q"
                            << "http://www.hotbot.com/?SW=web&SM=MC&MT=q"
                            << "Escriba lo que busca en la Web.";
    QTest::newRow("infoseek") << "mnuSearchInfoseek"
                              << "q"
                              << "http://www.infoseek.com/Titles?qt=q"
                              << "Escriba lo que busca en la Web.";
    // An engine without a prompt holds a null pointer, shown here as an empty string; it ignores
    // the words and gives a fixed address.
    QTest::newRow("google, no question") << "mnuSearchGoogle"
                                         << "ignored"
                                         << "http://www.google.com/"
                                         << "";
    QTest::newRow("northern light") << "mnuSearchNlight"
                                    << ""
                                    << "http://www.northernlight.com/"
                                    << "";
    // The last entry opens a page from the program's own resources.
    QTest::newRow("maker's site") << "mnuSearchPp"
                                  << ""
                                  << "qrc:/browser/sanuvela.html"
                                  << "";
}

void tst_FavoritesFile::searchAddresses()
{
    QFETCH(QString, item);
    QFETCH(QString, words);
    QFETCH(QString, address);
    QFETCH(QString, prompt);

    // The lookup uses the menu item's object name; a null result fails here, before any
    // dereference.
    const SearchEngine *engine = SearchEngines::byItemName(item);
    QVERIFY(engine);
    QCOMPARE(engine->address(words), address);
    QCOMPARE(QString::fromUtf8(engine->prompt ? engine->prompt : ""), prompt);
    // The table holds eleven engines, and every row checks this, so one missing entry fails each
    // row.
    QCOMPARE(SearchEngines::all().size(), size_t(11));
}

void tst_FavoritesFile::colourFileLine_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QByteArray>("line");

    // The colour is written as red + green * 256 + blue * 65536, followed by CR LF: (1, 2, 3)
    // gives 1 + 512 + 196608 = 197121, white gives 16777215 and pure blue gives 16711680.
    QTest::newRow("white") << QColor(Qt::white) << QByteArray("16777215\r\n");
    QTest::newRow("red") << QColor(255, 0, 0) << QByteArray("255\r\n");
    QTest::newRow("blue") << QColor(0, 0, 255) << QByteArray("16711680\r\n");
    QTest::newRow("black") << QColor(Qt::black) << QByteArray("0\r\n");
    QTest::newRow("mixed") << QColor(1, 2, 3) << QByteArray("197121\r\n");
}

void tst_FavoritesFile::colourFileLine()
{
    QFETCH(QColor, color);
    QFETCH(QByteArray, line);
    QCOMPARE(BackgroundColor::fileLine(color), line);
    // save() is checked through the bytes on disk, which must equal the line that fileLine()
    // builds.
    const QString path = m_dir->filePath(QLatin1String(BackgroundColor::FileName));
    QVERIFY(BackgroundColor::save(path, color));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), line);
}

QTEST_MAIN(tst_FavoritesFile)
#include "tst_favoritesfile.moc"
