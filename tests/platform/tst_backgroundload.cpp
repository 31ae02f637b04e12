// Large files loaded into the rich-text control in the background: what
// arrives, what a cancel leaves, and that the window goes on meanwhile.
#include "platform/RichTextBox.h"
#include "support/BigFiles.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QtTest>

#include <memory>

namespace {

using LoadOutcome = RichTextBox::LoadOutcome;

// Bytes per megabyte, for the sizes of the generated files.
constexpr qint64 Megabyte = 1024 * 1024;
// Two minutes for each wait, so loads of several megabytes can finish on slow machines.
constexpr int LoadTimeoutMs = 120000;

} // namespace

// Lets QVariant hold LoadOutcome, so QSignalSpy can record loadEnded's argument and
// value<LoadOutcome>() can read it back.
Q_DECLARE_METATYPE(RichTextBox::LoadOutcome)

class tst_BackgroundLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadsWholeFile_data();
    void loadsWholeFile();
    void cancelLeavesPreviousDocument_data();
    void cancelLeavesPreviousDocument();
    void eventLoopRunsWhileLoading();
    void secondLoadEndsTheFirst();
    void contentSetByCodeEndsTheLoad();
    void saveWhileLoadingWritesWhatWasThere();
    void controlDeletedWhileLoading_data();
    void controlDeletedWhileLoading();
    void unreadableFileFails();
    void tooTallDocumentFails();
    void estimatedHeight_data();
    void estimatedHeight();
    void picturesCountInTheHeight_data();
    void picturesCountInTheHeight();

private:
    // Path of a named file in the shared temporary folder.
    QString at(const char *name) const { return m_files.filePath(QString::fromUtf8(name)); }
    // Text the user typed, modified and with an undo step, in RTF format.
    void typePreviousText();
    // Waits for the load to end; the outcome, or nothing on a timeout.
    std::optional<LoadOutcome> waitForEnd(QSignalSpy &ended) const;

    // Created once for the whole test case and holds the large files every test reads.
    QTemporaryDir m_files;
    // Replaced in init for each test and data row, and destroyed in cleanup.
    std::unique_ptr<RichTextBox> m_box;
};

void tst_BackgroundLoad::initTestCase()
{
    // Runtime registration so spies can store LoadOutcome arguments.
    qRegisterMetaType<RichTextBox::LoadOutcome>();
    QVERIFY(m_files.isValid());
    // Large enough that the tests below can catch a load while it is still reading or laying out.
    QVERIFY(BigFiles::writeText(at("grande.txt"), 8 * Megabyte));
    QVERIFY(BigFiles::writeRtf(at("grande.rtf"), 6 * Megabyte));
    QVERIFY(BigFiles::writeText(at("otro.txt"), 3 * Megabyte));
}

void tst_BackgroundLoad::init()
{
    // Shown and exposed so that layout and key events go to a real window.
    m_box = std::make_unique<RichTextBox>();
    m_box->resize(600, 400);
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
}

void tst_BackgroundLoad::cleanup()
{
    m_box.reset();
}

void tst_BackgroundLoad::typePreviousText()
{
    // A QVERIFY failure only returns from this helper, so each caller checks
    // QTest::currentTestFailed before going on.
    QWidget *focus = TestSupport::focusForTyping(m_box.get());
    QVERIFY(focus);
    QTest::keyClicks(focus, QStringLiteral("Texto anterior"));
    // The caret goes after "Texto " (6 characters), so a restored caret can be checked and a typed
    // "X" gives "Texto Xanterior".
    m_box->setSelStart(6);
}

std::optional<LoadOutcome> tst_BackgroundLoad::waitForEnd(QSignalSpy &ended) const
{
    // Skips waiting when loadEnded was already recorded, and returns the first argument of the
    // first emission.
    if (ended.isEmpty() && !ended.wait(LoadTimeoutMs))
        return std::nullopt;
    return ended.constFirst().constFirst().value<LoadOutcome>();
}

void tst_BackgroundLoad::loadsWholeFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLineStart");
    QTest::addColumn<int>("format");

    QTest::newRow("text") << at("grande.txt") << QStringLiteral("Línea 0 del archivo grande.")
                          << QStringLiteral("Línea ") << int(RichTextBox::TextFormat);
    QTest::newRow("rtf") << at("grande.rtf") << QStringLiteral("Párrafo 0 con negrita y texto normal.")
                         << QStringLiteral("Párrafo ") << int(RichTextBox::RtfFormat);
}

// Each row loads a whole file over typed text. Until it ends, the control is read-only. Afterwards
// it holds only the file, is editable and unmodified, has undo enabled and reports the file's
// format.
void tst_BackgroundLoad::loadsWholeFile()
{
    QFETCH(QString, file);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLineStart);
    QFETCH(int, format);

    typePreviousText();
    if (QTest::currentTestFailed())
        return;
    // Attached before the load starts, so the first progress value of 0 is recorded.
    QSignalSpy progress(m_box.get(), &RichTextBox::loadProgressChanged);
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    m_box->startLoadingFile(file);
    QVERIFY(m_box->isLoading());
    QVERIFY(m_box->isReadOnly());
    QCOMPARE(waitForEnd(ended), LoadOutcome::Loaded);
    QCOMPARE(ended.size(), 1);

    QTextDocument *document = m_box->document();
    QCOMPARE(document->firstBlock().text(), firstLine);
    // The file ends in a line break (text) or a \par (RTF): an empty last paragraph.
    QVERIFY(document->lastBlock().previous().text().startsWith(lastLineStart));
    QVERIFY(!document->toPlainText().contains(QStringLiteral("Texto anterior")));
    QCOMPARE(int(m_box->fileFormat()), format);
    QVERIFY(!document->isModified());
    QVERIFY(!m_box->isReadOnly());
    QVERIFY(document->isUndoRedoEnabled());

    // Progress only grows, from the start to the whole.
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.constFirst().constFirst().toInt(), 0);
    QCOMPARE(progress.constLast().constFirst().toInt(), 100);
    // Strictly greater, so no percentage may be reported twice.
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).constFirst().toInt() > progress.at(i - 1).constFirst().toInt());
}

// whileLayingOut cancels after loadShown, once the loaded document has replaced the previous one
// on screen; otherwise the cancel comes while the file is still being read. byEscape cancels with
// the Esc key instead of a call.
void tst_BackgroundLoad::cancelLeavesPreviousDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("whileLayingOut");
    QTest::addColumn<bool>("byEscape");

    QTest::newRow("text, while reading") << at("grande.txt") << false << false;
    QTest::newRow("text, while laying out") << at("grande.txt") << true << false;
    QTest::newRow("rtf, while reading, Esc") << at("grande.rtf") << false << true;
    QTest::newRow("rtf, while laying out, Esc") << at("grande.rtf") << true << true;
}

void tst_BackgroundLoad::cancelLeavesPreviousDocument()
{
    QFETCH(QString, file);
    QFETCH(bool, whileLayingOut);
    QFETCH(bool, byEscape);

    typePreviousText();
    if (QTest::currentTestFailed())
        return;
    // Kept so it can be shown that a cancel puts back this same document object.
    QTextDocument *previous = m_box->document();
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    QSignalSpy replaced(m_box.get(), &RichTextBox::loadShown);
    m_box->startLoadingFile(file);
    if (whileLayingOut) {
        QVERIFY(replaced.wait(LoadTimeoutMs));
        QVERIFY(m_box->isLoading());
        QVERIFY(m_box->document() != previous);
    }
    if (byEscape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        m_box->cancelLoading();

    // After a cancel everything returns: document, text, modified flag, undo history, caret,
    // format and editability.
    QCOMPARE(waitForEnd(ended), LoadOutcome::Cancelled);
    QVERIFY(!m_box->isLoading());
    QCOMPARE(m_box->document(), previous);
    QCOMPARE(m_box->text(), QStringLiteral("Texto anterior"));
    QVERIFY(m_box->document()->isModified());
    QVERIFY(m_box->document()->isUndoAvailable());
    QCOMPARE(m_box->selStart(), 6);
    QCOMPARE(m_box->fileFormat(), RichTextBox::RtfFormat);
    QVERIFY(!m_box->isReadOnly());
    // Nothing of the file arrives later.
    QTest::qWait(300);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_box->text(), QStringLiteral("Texto anterior"));
    // And the control is still whole: typing goes where it did.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    QCOMPARE(m_box->text(), QStringLiteral("Texto Xanterior"));
}

// A 5 ms timer counts ticks, split at loadShown. More than one tick in each phase shows that
// events are handled both while reading and while laying out.
void tst_BackgroundLoad::eventLoopRunsWhileLoading()
{
    int ticksWhileReading = 0;
    int ticksWhileLayingOut = 0;
    bool shown = false;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++(shown ? ticksWhileLayingOut : ticksWhileReading); });
    connect(m_box.get(), &RichTextBox::loadShown, this, [&] { shown = true; });
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    tick.start(5);
    m_box->startLoadingFile(at("grande.txt"));
    QCOMPARE(waitForEnd(ended), LoadOutcome::Loaded);
    QVERIFY2(ticksWhileReading > 1, qPrintable(QString::number(ticksWhileReading)));
    QVERIFY2(ticksWhileLayingOut > 1, qPrintable(QString::number(ticksWhileLayingOut)));
}

void tst_BackgroundLoad::secondLoadEndsTheFirst()
{
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    m_box->startLoadingFile(at("grande.txt"));
    m_box->startLoadingFile(at("otro.txt"));
    // The first load is cancelled at once, inside the second call, with no waiting needed.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.constFirst().constFirst().value<LoadOutcome>(), LoadOutcome::Cancelled);
    QVERIFY(ended.wait(LoadTimeoutMs));
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.constLast().constFirst().value<LoadOutcome>(), LoadOutcome::Loaded);
    QCOMPARE(m_box->document()->firstBlock().text(), QStringLiteral("Línea 0 del archivo grande."));
    QFile other(at("otro.txt"));
    QVERIFY(other.open(QIODevice::ReadOnly));
    // The block count, one more than the line breaks in otro.txt, shows that the document holds
    // the second file.
    QCOMPARE(m_box->document()->blockCount(), other.readAll().count('\n') + 1);
}

void tst_BackgroundLoad::contentSetByCodeEndsTheLoad()
{
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    QSignalSpy replaced(m_box.get(), &RichTextBox::loadShown);
    m_box->startLoadingFile(at("grande.txt"));
    QVERIFY(replaced.wait(LoadTimeoutMs));
    // Setting text from code during layout cancels the load at once, and the wait that follows
    // shows nothing of the file replaces that text.
    m_box->setText(QStringLiteral("Puesto por código"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.constFirst().constFirst().value<LoadOutcome>(), LoadOutcome::Cancelled);
    QTest::qWait(300);
    QCOMPARE(m_box->text(), QStringLiteral("Puesto por código"));
}

void tst_BackgroundLoad::saveWhileLoadingWritesWhatWasThere()
{
    typePreviousText();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy shown(m_box.get(), &RichTextBox::loadShown);
    m_box->startLoadingFile(at("grande.txt"));
    QVERIFY(shown.wait(LoadTimeoutMs));
    QVERIFY(m_box->isLoading());
    // The save writes the committed document, the typed text, rather than the one being shown, and
    // clears its modified flag.
    QVERIFY(m_box->saveFile(at("guardado.txt"), RichTextBox::TextFormat));
    QFile saved(at("guardado.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("Texto anterior"));
    QVERIFY(!m_box->committedDocument()->isModified());
}

void tst_BackgroundLoad::controlDeletedWhileLoading_data()
{
    QTest::addColumn<bool>("whileLayingOut");
    QTest::newRow("while reading") << false;
    QTest::newRow("while laying out") << true;
}

void tst_BackgroundLoad::controlDeletedWhileLoading()
{
    QFETCH(bool, whileLayingOut);

    QSignalSpy replaced(m_box.get(), &RichTextBox::loadShown);
    m_box->startLoadingFile(at("grande.rtf"));
    if (whileLayingOut)
        QVERIFY(replaced.wait(LoadTimeoutMs));
    // QPointer becomes null when the shown document is deleted along with the control.
    QPointer<QTextDocument> shown = m_box->document();
    m_box.reset();
    QVERIFY(!shown);
    // The worker finishes on its own; a new control loads as before.
    QTest::qWait(500);
    // init builds a new control directly; cleanup still resets it at the end.
    init();
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    m_box->startLoadingFile(at("otro.txt"));
    QCOMPARE(waitForEnd(ended), LoadOutcome::Loaded);
}

void tst_BackgroundLoad::unreadableFileFails()
{
    typePreviousText();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    // Fails because the file does not exist. The error text is set, and the typed text stays
    // editable.
    m_box->startLoadingFile(at("no-existe.txt"));
    QCOMPARE(waitForEnd(ended), LoadOutcome::Failed);
    QVERIFY(!m_box->fileError().isEmpty());
    QCOMPARE(m_box->text(), QStringLiteral("Texto anterior"));
    QVERIFY(!m_box->isReadOnly());
}

// A document Qt could not lay out without its pixels overflowing is not
// shown: here 3 MB of short lines wrapped at 10 pixels.
void tst_BackgroundLoad::tooTallDocumentFails()
{
    typePreviousText();
    if (QTest::currentTestFailed())
        return;
    // Narrows the width lines can use, so each short line wraps into many more lines.
    m_box->setRightMargin(150);
    QSignalSpy ended(m_box.get(), &RichTextBox::loadEnded);
    m_box->startLoadingFile(at("otro.txt"));
    QCOMPARE(waitForEnd(ended), LoadOutcome::Failed);
    QCOMPARE(m_box->fileError(), QStringLiteral("El documento es demasiado largo para mostrarlo."));
    QCOMPARE(m_box->text(), QStringLiteral("Texto anterior"));
}

void tst_BackgroundLoad::estimatedHeight_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("characters");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");

    // Times New Roman 12 points at 96 dots per inch: lines of 16 to 25 pixels.
    QTest::newRow("1000 short paragraphs") << 1000 << 10 << 600.0 << 16000.0 << 25000.0;
    // An empty paragraph must still count as one full line, so it gets the same bounds as ten
    // characters.
    QTest::newRow("empty paragraphs take a line") << 1000 << 0 << 600.0 << 16000.0 << 25000.0;
    // 10,000 characters of 3 to 10 pixels: 30 to 100 lines of 1,000 pixels.
    QTest::newRow("one long paragraph wraps") << 1 << 10000 << 1000.0 << 30 * 16.0 << 101 * 25.0;
    QTest::newRow("narrower, more lines") << 1 << 10000 << 100.0 << 300 * 16.0 << 1001 * 25.0;
}

void tst_BackgroundLoad::estimatedHeight()
{
    QFETCH(int, paragraphs);
    QFETCH(int, characters);
    QFETCH(double, width);
    QFETCH(double, lowest);
    QFETCH(double, highest);

    QTextDocument document;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    document.setDefaultFont(font);
    const QString paragraph(characters, u'x');
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i)
        lines.append(paragraph);
    // Joining with line breaks makes one block per paragraph.
    document.setPlainText(lines.join(u'\n'));
    const double height = DocumentLoader::estimatedHeight(&document, width);
    // The message shows the estimated height when it falls outside the bounds.
    QVERIFY2(height >= lowest && height <= highest, qPrintable(QString::number(height)));
}


// Each row scales a 10 by 4000 picture on a 1,000 pixel width. Ten pictures 100 wide share one
// line, so ten at 1e6 tall come to 1e6. Thirty need three lines, giving 3e6. Unscaled, the height
// is 4000. A width of 20 alone doubles the picture, giving 8000. The extra 25 allows for one line
// of text.
void tst_BackgroundLoad::picturesCountInTheHeight_data()
{
    QTest::addColumn<QSizeF>("scaledTo");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");

    // Lines of text would count 16 to 25 pixels for each paragraph.
    QTest::newRow("one picture scaled very tall") << QSizeF(100, 3e7) << 1 << 3e7 << 3e7 + 25;
    QTest::newRow("pictures side by side share a line") << QSizeF(100, 1e6) << 10 << 1e6 << 1e6 + 25;
    QTest::newRow("more than a line of them wraps") << QSizeF(100, 1e6) << 30 << 3e6 << 3e6 + 25;
    QTest::newRow("its own size when not scaled") << QSizeF() << 1 << 4000.0 << 4000.0 + 25;
    QTest::newRow("one side given, the other follows") << QSizeF(20, 0) << 1 << 8000.0 << 8000.0 + 25;
}

void tst_BackgroundLoad::picturesCountInTheHeight()
{
    QFETCH(QSizeF, scaledTo);
    QFETCH(int, count);
    QFETCH(double, lowest);
    QFETCH(double, highest);

    QTextDocument document;
    QImage picture(10, 4000, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Registered under a name, so the image format can refer to it without any file.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:alto")), picture);
    QTextImageFormat format;
    format.setName(QStringLiteral("mem:alto"));
    // Only sides greater than zero are set; a missing side is left to the picture's own size or
    // proportion.
    if (scaledTo.width() > 0)
        format.setWidth(scaledTo.width());
    if (scaledTo.height() > 0)
        format.setHeight(scaledTo.height());
    QTextCursor cursor(&document);
    for (int i = 0; i < count; ++i)
        cursor.insertImage(format);

    const double height = DocumentLoader::estimatedHeight(&document, 1000.0);
    QVERIFY2(height >= lowest && height <= highest, qPrintable(QString::number(height)));
}

// QTEST_MAIN creates a full application, which the shown widget and key events need.
QTEST_MAIN(tst_BackgroundLoad)
#include "tst_backgroundload.moc"
