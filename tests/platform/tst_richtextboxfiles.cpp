/*
 * Checks how RichTextBox reads and writes files and RTF strings. loadFile must recognise RTF,
 * UTF-8, UTF-16 and ANSI text and replace the content without leaving undo history. saveFile must
 * write RTF or plain text and report failure, while textRtf and selRtf must carry text and
 * formatting from one box to another. Every test builds its own boxes and writes into the one
 * QTemporaryDir the class holds. The last test injects a default page callback and counts its
 * calls, showing the page is fetched only when a save needs it and never changes the undo history.
 */
#include "platform/RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a comparison against expected bytes
// fails instead of crashing; callers cannot tell a missing file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY inside this void helper only returns from the helper on failure; the calling test
// carries on and fails at its own later checks.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// What a document written for the A4 page the tests give as default says.
QByteArray a4Page()
{
    // The width and height here must match the PageSetup that the callback in
    // defaultPageIsAskedWhenFirstNeeded returns, since saved files are searched for exactly this
    // keyword run.
    return QByteArrayLiteral("\\paperw11906\\paperh16838\\margl1800\\margr1800");
}

void select(RichTextBox &box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

} // namespace

// m_dir lives as long as the test object, so files written by one test stay until the run ends and
// later tests overwrite names such as guardada.rtf.
class tst_RichTextBoxFiles : public QObject
{
    Q_OBJECT

private slots:
    void loadFile_data();
    void loadFile();
    void failedLoadKeepsContent_data();
    void failedLoadKeepsContent();
    void saveRtfAndLoadBack();
    void savePlainText();
    void insertedPictureIsSavedWithTheText();
    void failedSaveReportsAndKeepsFile();
    void textRtf_data();
    void textRtf();
    void selRtfCarriesFormatting();
    void setSelRtf_data();
    void setSelRtf();
    void defaultPageIsAskedWhenFirstNeeded_data();
    void defaultPageIsAskedWhenFirstNeeded();

private:
    QTemporaryDir m_dir;
};

// Each row gives the file's bytes, the text() expected after loading and whether the first
// character must come out bold. Breaks come back as \r\n whatever the file used: the UTF-8 row
// stores a lone \n and expects café\r\nlínea. The braces row shows that text not starting with the
// RTF header is loaded literally.
void tst_RichTextBoxFiles::loadFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("boldFirst");

    QTest::newRow("rtf") << QByteArray("{\\rtf1 {\\b Hola} mundo\\par otra}") << "Hola mundo\r\notra" << true;
    // A blank line before the RTF header still counts as RTF, so the result is the single letter x
    // and not the markup.
    QTest::newRow("rtf with leading blank line") << QByteArray("\r\n{\\rtf1 x}") << "x" << false;
    QTest::newRow("utf-8 text") << QByteArray("caf\xc3\xa9\nl\xc3\xadnea") << QString::fromUtf16(u"café\r\nlínea")
                                << false;
    // The explicit length 12 is needed because the literal holds zero bytes; without it QByteArray
    // would stop at the first \0.
    QTest::newRow("utf-16 with byte order mark") << QByteArray("\xff\xfe"
                                                               "c\0\xe9\0\r\0\n\0"
                                                               "x\0",
                                                               12)
                                                 << QString::fromUtf16(u"c\u00e9\r\nx") << false;
    QTest::newRow("utf-8 with byte order mark") << QByteArray("\xef\xbb\xbf"
                                                              "a\xc3\xa9")
                                                << QString::fromUtf16(u"a\u00e9") << false;
    // The expected text shows that bytes which are not valid UTF-8 are read in code page 1252,
    // where \x80 is the euro sign.
    QTest::newRow("ansi text") << QByteArray("caf\xe9\r\n\x80") << QString::fromUtf16(u"café\r\n€") << false;
    QTest::newRow("text with braces") << QByteArray("{\\b not rtf}") << "{\\b not rtf}" << false;
    // An empty file still loads successfully and clears the old content.
    QTest::newRow("empty file") << QByteArray() << "" << false;
}

void tst_RichTextBoxFiles::loadFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(bool, boldFirst);
    const QString path = m_dir.filePath(QStringLiteral("load.rtf"));
    writeAll(path, content);

    RichTextBox box;
    // Old text and a caret at 5 let the checks prove that loading replaces the content and moves
    // the caret back to 0.
    box.setText(QStringLiteral("old content"));
    box.setSelStart(5);
    QVERIFY(box.loadFile(path));
    QCOMPARE(box.text(), text);
    QCOMPARE(box.selStart(), 0);
    select(box, 0, 1);
    QCOMPARE(box.selBold(), boldFirst ? RichTextBox::TriState::True : RichTextBox::TriState::False);
    // The load is not an edit the user can undo into the old content.
    QVERIFY(!box.document()->isUndoAvailable());
}

// A missing file and a directory are both paths that cannot be read as a file.
void tst_RichTextBoxFiles::failedLoadKeepsContent_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.rtf"));
    QTest::newRow("folder") << m_dir.path();
}

void tst_RichTextBoxFiles::failedLoadKeepsContent()
{
    QFETCH(QString, path);
    RichTextBox box;
    box.setText(QStringLiteral("keep me"));
    // loadFile returns false and must leave the box untouched, so a failed open never loses the
    // user's text.
    QVERIFY(!box.loadFile(path));
    QCOMPARE(box.text(), QStringLiteral("keep me"));
}

// The file is named .txt yet saveFile with no format argument still writes RTF, so the format does
// not follow the extension.
void tst_RichTextBoxFiles::saveRtfAndLoadBack()
{
    RichTextBox box;
    box.setText(QString::fromUtf16(u"Título en rojo\r\nsegunda línea €"));
    // The formatting covers only "Título" (six characters), leaving the rest plain so the reloaded
    // box can tell the two apart.
    select(box, 0, 6);
    box.setSelBold(true);
    box.setSelColor(QColor(255, 0, 0));
    box.setSelFontSize(20);
    box.setSelAlignment(RichTextBox::AlignCenter);
    const QString path = m_dir.filePath(QStringLiteral("saved.txt"));
    QVERIFY(box.saveFile(path));
    const QByteArray saved = readAll(path);
    // The header must declare ANSI code page 1252; QVERIFY2 prints the saved bytes when it does
    // not.
    QVERIFY2(saved.startsWith("{\\rtf1\\ansi\\ansicpg1252"), saved.constData());

    RichTextBox other;
    QVERIFY(other.loadFile(path));
    QCOMPARE(other.text(), box.text());
    select(other, 0, 6);
    QCOMPARE(other.selBold(), RichTextBox::TriState::True);
    QCOMPARE(other.selColor(), QColor(255, 0, 0));
    QCOMPARE(other.selFontSize(), 20.0);
    QCOMPARE(other.selAlignment(), int(RichTextBox::AlignCenter));
    // Offset 7 starts "en", outside the formatted range, so it must not be bold.
    select(other, 7, 2);
    QCOMPARE(other.selBold(), RichTextBox::TriState::False);
    // Offset 20 lies in the second paragraph; alignment belongs to a paragraph, so only the first
    // one was centred.
    other.setSelStart(20);
    QCOMPARE(other.selAlignment(), int(RichTextBox::AlignLeft));
}

void tst_RichTextBoxFiles::savePlainText()
{
    RichTextBox box;
    box.setText(QString::fromUtf16(u"café\r\n中 €"));
    const QString path = m_dir.filePath(QStringLiteral("plain.txt"));
    // With TextFormat the text goes out in code page 1252 with \r\n breaks, and a character the
    // code page cannot hold, here 中, becomes '?'.
    QVERIFY(box.saveFile(path, RichTextBox::TextFormat));
    QCOMPARE(readAll(path), QByteArray("caf\xe9\r\n? \x80"));
}

// The bitmap file is deleted after saving, so the reload can only find the picture if its pixels
// were stored inside the saved document.
void tst_RichTextBoxFiles::insertedPictureIsSavedWithTheText()
{
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    const QString picture = m_dir.filePath(QStringLiteral("green.bmp"));
    QVERIFY(image.save(picture));
    RichTextBox box;
    box.setText(QStringLiteral("ab"));
    box.setSelStart(1);
    QVERIFY(box.insertPicture(picture));
    const QString path = m_dir.filePath(QStringLiteral("with picture.rtf"));
    QVERIFY(box.saveFile(path));
    QVERIFY(QFile::remove(picture));

    RichTextBox other;
    QVERIFY(other.loadFile(path));
    // toRawText keeps the object replacement character U+FFFC that stands for the picture, between
    // a and b where the caret was.
    QCOMPARE(other.document()->toRawText(), QString::fromUtf16(u"a\uFFFCb"));
    QTextCursor cursor(other.document());
    // Position 2 is just after the picture character, and QTextCursor::charFormat gives the format
    // of the character before the cursor, which is the image.
    cursor.setPosition(2);
    const QTextImageFormat format = cursor.charFormat().toImageFormat();
    QVERIFY(format.isValid());
    // The image format's name is the key of the document resource holding the pixels; the size and
    // a middle pixel show the picture came back unchanged.
    const QImage loaded = other.document()->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    QCOMPARE(loaded.size(), QSize(12, 7));
    QCOMPARE(loaded.pixelColor(6, 3), QColor(0, 128, 0));
}

// Tests two failures: a path whose folders do not exist, and a path that is itself a folder. In
// the second case the folder and its file must stay as they were, so saveFile may not remove or
// replace what is at the path.
void tst_RichTextBoxFiles::failedSaveReportsAndKeepsFile()
{
    RichTextBox box;
    box.setText(QStringLiteral("new"));
    QVERIFY(!box.saveFile(m_dir.filePath(QStringLiteral("no/such/folder/file.rtf"))));
    const QString folder = m_dir.filePath(QStringLiteral("a folder"));
    QVERIFY(QDir().mkpath(folder));
    writeAll(folder + QStringLiteral("/inside.txt"), "kept");
    QVERIFY(!box.saveFile(folder));
    QCOMPARE(readAll(folder + QStringLiteral("/inside.txt")), QByteArray("kept"));
}

// input goes to setTextRtf and text is what text() must then give; input that is not RTF, such as
// HTML, is shown as plain text rather than interpreted.
void tst_RichTextBoxFiles::textRtf_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("rtf") << "{\\rtf1 uno\\par dos}"
                         << "uno\r\ndos";
    QTest::newRow("html shows as text") << "<html><b>negrita</b></html>"
                                        << "<html><b>negrita</b></html>";
    // Mixes a raw character outside Latin-1 with the RTF escape \'e9; both must survive, and
    // survive again once textRtf() is fed to a second box.
    QTest::newRow("characters beyond latin-1") << QString::fromUtf16(u"{\\rtf1 中\\'e9}") << QString::fromUtf16(u"中é");
}

void tst_RichTextBoxFiles::textRtf()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    RichTextBox box;
    box.setTextRtf(input);
    QCOMPARE(box.text(), text);
    RichTextBox copy;
    // Feeding textRtf() into a fresh box checks that what the box writes it can read back with the
    // same text.
    copy.setTextRtf(box.textRtf());
    QCOMPARE(copy.text(), text);
}

// Copies "beta" (offset 6, length 4) as RTF with italic and a font set, pastes it between the
// brackets of another box, and checks that both text and formatting arrive.
void tst_RichTextBoxFiles::selRtfCarriesFormatting()
{
    RichTextBox source;
    source.setText(QStringLiteral("alpha beta gamma"));
    select(source, 6, 4);
    source.setSelItalic(true);
    source.setSelFontName(QStringLiteral("Liberation Mono"));
    const QString rtf = source.selRtf();
    QVERIFY(rtf.startsWith(QStringLiteral("{\\rtf1")));

    RichTextBox target;
    target.setText(QStringLiteral("[]"));
    target.setSelStart(1);
    target.setSelRtf(rtf);
    QCOMPARE(target.text(), QStringLiteral("[beta]"));
    // After pasting, the caret sits after the inserted text: 1 + 4 = 5.
    QCOMPARE(target.selStart(), 5);
    select(target, 1, 4);
    QCOMPARE(target.selItalic(), RichTextBox::TriState::True);
    QCOMPARE(target.selFontName(), QStringLiteral("Liberation Mono"));

    // An empty selection is still a whole document, and pastes nothing.
    target.setSelStart(0);
    // Only a well-formed header and a closing brace are required of the empty selection's RTF, not
    // any particular content.
    const QString empty = target.selRtf();
    QVERIFY(empty.startsWith(QStringLiteral("{\\rtf1")) && empty.trimmed().endsWith(u'}'));
    target.setSelRtf(empty);
    QCOMPARE(target.text(), QStringLiteral("[beta]"));
}

// The box holds "one" with the 'n' selected. Text not starting with the RTF header goes in
// literally, backslashes included, and an empty string just deletes the selection.
void tst_RichTextBoxFiles::setSelRtf_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::newRow("rtf replaces the selection") << "{\\rtf1 {\\b X}}"
                                                << "oXe";
    QTest::newRow("plain text goes in as it is") << "{not rtf} \\b"
                                                 << "o{not rtf} \\be";
    QTest::newRow("empty deletes") << ""
                                   << "oe";
}

void tst_RichTextBoxFiles::setSelRtf()
{
    QFETCH(QString, input);
    QFETCH(QString, text);
    RichTextBox box;
    box.setText(QStringLiteral("one"));
    select(box, 1, 1);
    box.setSelRtf(input);
    QCOMPARE(box.text(), text);
}

// typed, setText and file choose how content arrives, and an empty value skips that step.
// savedPage holds the page keywords the saved file must contain, or is empty when it must contain
// none.
void tst_RichTextBoxFiles::defaultPageIsAskedWhenFirstNeeded_data()
{
    // content: typed text, text set by code, or a file's bytes loaded.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("setText");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("savedPage");
    // What printing starts from: the file's page, else the default one.
    QTest::addColumn<int>("printedHeight");
    const QByteArray a4 = a4Page();
    // The first five rows bring no page of their own, so saving writes the A4 keywords from the
    // callback and printing uses the A4 height.
    QTest::newRow("new and empty") << QString() << QString() << QByteArray() << a4 << 16838;
    QTest::newRow("typed") << QStringLiteral("Hola") << QString() << QByteArray() << a4 << 16838;
    QTest::newRow("set by code") << QString() << QStringLiteral("Hola") << QByteArray() << a4 << 16838;
    QTest::newRow("set by code after typing")
        << QStringLiteral("Hola") << QStringLiteral("Adiós") << QByteArray() << a4 << 16838;
    QTest::newRow("plain text file") << QString() << QString() << QByteArray("carta\r\n") << a4 << 16838;
    // A page from the loaded file is kept and written back as it was, and the default callback is
    // not asked during the saves.
    QTest::newRow("RTF with its own page")
        << QString() << QString() << QByteArray("{\\rtf1\\paperw12240\\paperh20160 carta\\par}")
        << QByteArray("\\paperw12240\\paperh20160") << 20160;
    // A loaded RTF that named no page still has none in its saves; only pageSetup() falls back to
    // the default height.
    QTest::newRow("RTF without a page") << QString() << QString() << QByteArray("{\\rtf1 carta\\par}") << QByteArray()
                                        << 16838;
}

// Finding the printer's paper loads print support: it is asked once, when
// the document is saved or printed, and never touches what can be undone.
void tst_RichTextBoxFiles::defaultPageIsAskedWhenFirstNeeded()
{
    QFETCH(QString, typed);
    QFETCH(QString, setText);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, savedPage);
    QFETCH(int, printedHeight);
    // Captured by reference so the callback, held by the box, can count its own calls.
    int asked = 0;
    RichTextBox box;
    // Each call increments asked and returns the page whose keywords a4Page() spells out.
    box.setDefaultPageSetup([&asked] {
        ++asked;
        PageSetup a4;
        a4.paperWidth = 11906;
        a4.paperHeight = 16838;
        return a4;
    });
    // The steps run in the order load, type, set text, so the "set by code after typing" row
    // replaces what was typed.
    if (!file.isEmpty()) {
        const QString path = m_dir.filePath(QStringLiteral("leida"));
        writeAll(path, file);
        QVERIFY(box.loadFile(path));
    }
    if (!typed.isEmpty()) {
        // Typing needs a shown, exposed window with focus so the key clicks pass through normal
        // input and create undo steps.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        QTest::keyClicks(QApplication::focusWidget(), typed);
    }
    if (!setText.isEmpty())
        box.setText(setText);
    // None of loading, typing or setting text may ask for the page.
    QCOMPARE(asked, 0);

    // The undo step count is taken before both saves, because saving must neither add nor remove
    // undo steps.
    const int undoSteps = box.document()->availableUndoSteps();
    const QString path = m_dir.filePath(QStringLiteral("guardada.rtf"));
    QVERIFY(box.saveFile(path));
    // A second save checks that the page fetched by the first one is remembered and not asked for
    // again.
    QVERIFY(box.saveFile(path));
    const QByteArray saved = readAll(path);
    if (savedPage.isEmpty())
        QVERIFY2(!saved.contains("\\paperw"), saved.constData());
    else
        QVERIFY2(saved.contains(savedPage), saved.constData());
    QCOMPARE(box.document()->availableUndoSteps(), undoSteps);
    // Checked before pageSetup() is called on the next line, so the count reflects the two saves
    // only: one call when the default page was written, none otherwise.
    QCOMPARE(asked, savedPage == a4Page() ? 1 : 0);
    QCOMPARE(box.pageSetup().paperHeight, printedHeight);
    // pageSetup() may ask now if the saves did not, but never makes a second call.
    QVERIFY(asked <= 1);
    // Only when typing was the last edit: undo must still remove the typed text, showing saving
    // left the undo history usable.
    if (!typed.isEmpty() && setText.isEmpty()) {
        box.undo();
        QVERIFY(!box.text().endsWith(typed));
    }
}

QTEST_MAIN(tst_RichTextBoxFiles)
#include "tst_richtextboxfiles.moc"
