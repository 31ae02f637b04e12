// Large documents saved from the rich-text control without holding up the
// window: what the file holds, what a cancel or a failure leaves, and what
// happens to changes and saves asked for while one is on its way.
#include "platform/DurableSave.h"
#include "platform/RichTextBox.h"
#include "rtf/RtfWriter.h"
#include "rtf/TextEncoding.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

using TestFiles::contentOf;
using TestFiles::put;
using TestFiles::namesIn;

using SaveOutcome = RichTextBox::SaveOutcome;

enum class Way { Rtf, PlainText, Windows1252 };

const QByteArray OldContent = "contenido anterior que debe quedar\r\n";

// About 2.4 million characters in lines of prose, some of them bold.
QString bigText()
{
    QString text;
    for (int line = 0; line < 60000; ++line)
        text += QStringLiteral("L\u00EDnea %1 de un documento muy grande.\n").arg(line, 6, 10, QChar(u'0'));
    return text;
}

bool saveThe(RichTextBox *box, Way way, const QString &path)
{
    switch (way) {
    case Way::Rtf:
        return box->saveFile(path);
    case Way::PlainText:
        return box->savePlainText(path);
    case Way::Windows1252:
        return box->saveFile(path, RichTextBox::TextFormat);
    }
    return false;
}

// Builds the bytes a row expects without going through the save. It uses the same writer or
// encoder that row's format stands for, and it reads the document before the save starts.
QByteArray expectedBytes(RichTextBox *box, Way way)
{
    switch (way) {
    case Way::Rtf:
        return RtfWriter::write(box->document());
    case Way::PlainText:
        return box->plainTextFile().encode(box->document()->toPlainText());
    case Way::Windows1252:
        return TextEncoding::encodeWindows1252(box->text());
    }
    // Reached only for a value outside the enum; an empty array then matches no real file.
    return {};
}

} // namespace

// Lets Way travel through QTest data columns and lets QSignalSpy arguments be read back with
// value<SaveOutcome>().
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(RichTextBox::SaveOutcome)

class tst_BackgroundSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savesWhileTheWindowGoesOn_data();
    void savesWhileTheWindowGoesOn();
    void smallDocumentsSaveAtOnce();
    void cancelKeepsTheOldFile_data();
    void cancelKeepsTheOldFile();
    void failedSaveSaysWhy();
    void changeByCodeStartsTheWritingOver();
    void saveAskedForDuringASave_data();
    void saveAskedForDuringASave();

private:
    QString at(const char *name) const { return m_files->filePath(QString::fromUtf8(name)); }
    // Runs action once, from within the save, when it has come percent far.
    void duringSave(int percent, const std::function<void()> &action);

    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<RichTextBox> m_box;
};

void tst_BackgroundSave::initTestCase()
{
    // QSignalSpy can record saveEnded's argument only when its type is registered at run time as
    // well as declared.
    qRegisterMetaType<RichTextBox::SaveOutcome>();
}

void tst_BackgroundSave::init()
{
    // A fresh directory for each test function, so the namesIn checks see only what that test
    // wrote.
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    // The box is shown and exposed before the text goes in, so rows that press Escape send keys to
    // a widget that is on screen.
    m_box = std::make_unique<RichTextBox>();
    m_box->resize(600, 400);
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    m_box->setText(bigText());
    // Selects from the start to the next word with KeepAnchor, so setSelBold makes the first word
    // bold and the RTF carries a formatting run.
    QTextCursor bold(m_box->document());
    bold.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    m_box->setTextCursor(bold);
    m_box->setSelBold(true);
    // Keeps the document above the size that smallDocumentsSaveAtOnce shows to be saved with no
    // progress reports.
    QVERIFY(m_box->document()->characterCount() > RichTextBox::BackgroundSaveCharacters);
    // setText leaves the document modified; later checks rely on a success clearing this and on a
    // cancel or failure keeping it.
    QVERIFY(m_box->document()->isModified());
}

void tst_BackgroundSave::cleanup()
{
    // The box goes first, then the directory it may have written into.
    m_box.reset();
    m_files.reset();
}

void tst_BackgroundSave::duringSave(int percent, const std::function<void()> &action)
{
    // The flag is shared with the lambda's copy, so only the first report at or above percent runs
    // action. With percent 10 and reports 0, 5, 12, 20, action runs at 12 only.
    auto done = std::make_shared<bool>(false);
    connect(m_box.get(), &RichTextBox::saveProgressChanged, this, [percent, action, done](int reached) {
        // The test is "reached < percent", so percent 0 fires on the very first report.
        if (*done || reached < percent)
            return;
        *done = true;
        action();
    });
}

void tst_BackgroundSave::savesWhileTheWindowGoesOn_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("rtf") << Way::Rtf;
    QTest::newRow("plain text") << Way::PlainText;
    QTest::newRow("windows-1252") << Way::Windows1252;
}

void tst_BackgroundSave::savesWhileTheWindowGoesOn()
{
    QFETCH(Way, way);
    const QString path = at("grande.doc");
    QVERIFY(put(path, OldContent));
    const QByteArray expected = expectedBytes(m_box.get(), way);

    // The 5 ms timer can tick only if events are handled while saveThe has not yet returned, so a
    // nonzero count shows the save lets the loop run.
    int ticks = 0;
    QTimer clock;
    connect(&clock, &QTimer::timeout, this, [&ticks] { ++ticks; });
    clock.start(5);
    QList<int> percents;
    bool readOnlyMeanwhile = true;
    // Every progress report also checks that the box is read-only and saving; a single miss keeps
    // readOnlyMeanwhile false.
    connect(m_box.get(), &RichTextBox::saveProgressChanged, this, [&](int percent) {
        percents.append(percent);
        readOnlyMeanwhile = readOnlyMeanwhile && m_box->isReadOnly() && m_box->isSaving();
    });
    QSignalSpy ended(m_box.get(), &RichTextBox::saveEnded);

    QVERIFY(saveThe(m_box.get(), way, path));

    QVERIFY2(ticks > 0, "the event loop stood still during the save");
    QVERIFY(readOnlyMeanwhile);
    // value(0, -1) yields -1 when no report came, so an empty list fails the comparison instead of
    // being indexed.
    QCOMPARE(percents.value(0, -1), 0);
    QCOMPARE(percents.constLast(), 100);
    // Equal neighbours pass; only a step backwards fails.
    QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).value<SaveOutcome>(), SaveOutcome::Saved);
    QVERIFY(!m_box->isSaving());
    QVERIFY(!m_box->isReadOnly());
    QVERIFY(!m_box->document()->isModified());
    // Sizes are compared first, so a mismatch reports two lengths before the multi-megabyte
    // contents.
    QCOMPARE(contentOf(path).size(), expected.size());
    QCOMPARE(contentOf(path), expected);
    // Only the target remains, so no side file is left after success.
    QCOMPARE(namesIn(m_files->path()), QStringList{"grande.doc"});
}

void tst_BackgroundSave::smallDocumentsSaveAtOnce()
{
    // Replaces the big text, so this save must finish with no progress reports at all.
    m_box->setText(QStringLiteral("poco texto"));
    QSignalSpy progress(m_box.get(), &RichTextBox::saveProgressChanged);
    QVERIFY(m_box->saveFile(at("poco.rtf")));
    QVERIFY(progress.isEmpty());
    QCOMPARE(contentOf(at("poco.rtf")), RtfWriter::write(m_box->document()));
}

void tst_BackgroundSave::cancelKeepsTheOldFile_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<int>("atPercent");
    // The rows cancel at 1% and 80% of an RTF save and at the first report of the other formats,
    // by Escape or by calling cancelSaving.
    QTest::newRow("rtf, Esc while writing RTF") << Way::Rtf << true << 1;
    QTest::newRow("rtf, cancelled as RTF is done") << Way::Rtf << false << 80;
    QTest::newRow("plain text, Esc") << Way::PlainText << true << 0;
    QTest::newRow("windows-1252, cancelled") << Way::Windows1252 << false << 0;
}

void tst_BackgroundSave::cancelKeepsTheOldFile()
{
    QFETCH(Way, way);
    QFETCH(bool, byEscape);
    QFETCH(int, atPercent);
    const QString path = at("grande.doc");
    QVERIFY(put(path, OldContent));
    QSignalSpy ended(m_box.get(), &RichTextBox::saveEnded);
    duringSave(atPercent, [this, byEscape] {
        if (byEscape)
            QTest::keyClick(TestSupport::focusForTyping(m_box.get()), Qt::Key_Escape);
        else
            m_box->cancelSaving();
    });

    // A cancelled save makes the save call return false, just as a failure does.
    QVERIFY(!saveThe(m_box.get(), way, path));

    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_box->lastSaveOutcome(), SaveOutcome::Cancelled);
    // The empty error text is what tells a cancel apart from the failure case below.
    QVERIFY(m_box->fileError().isEmpty());
    QVERIFY(m_box->document()->isModified());
    QVERIFY(!m_box->isReadOnly());
    // A worker that was writing stops on its own and takes its file with it.
    QTRY_COMPARE(namesIn(m_files->path()), QStringList{"grande.doc"});
    QCOMPARE(contentOf(path), OldContent);
}

void tst_BackgroundSave::failedSaveSaysWhy()
{
    const QString path = at("grande.rtf");
    QVERIFY(put(path, OldContent));
    // While fullDisk is in scope the save is expected to end with ENOSPC, and fileError gives the
    // Spanish text for it.
    const DurableSave::SimulatedFailure fullDisk(1000000, ENOSPC);

    QVERIFY(!m_box->saveFile(path));

    QCOMPARE(m_box->lastSaveOutcome(), SaveOutcome::Failed);
    QCOMPARE(m_box->fileError(), QStringLiteral("No queda espacio en el disco"));
    QVERIFY(m_box->document()->isModified());
    QCOMPARE(contentOf(path), OldContent);
    // The failed write leaves no extra file beside the target.
    QCOMPARE(namesIn(m_files->path()), QStringList{"grande.rtf"});
}

void tst_BackgroundSave::changeByCodeStartsTheWritingOver()
{
    const QString path = at("grande.rtf");
    // The edit is made by code through a cursor, not by typing, while the box is read-only for
    // saving.
    duringSave(10, [this] {
        QTextCursor start(m_box->document());
        start.insertText(QStringLiteral("Nuevo principio. "));
    });

    // The save still succeeds, and the file holds the edited document, so text written before the
    // edit is not kept as it was.
    QVERIFY(m_box->saveFile(path));

    // The insertion landed at position 0, right before the first numbered line.
    QVERIFY(m_box->document()->toPlainText().startsWith(QStringLiteral("Nuevo principio. L\u00EDnea 000000")));
    QCOMPARE(contentOf(path), RtfWriter::write(m_box->document()));
    // Modified is cleared even though the edit came mid-save, because the file matches the edited
    // document.
    QVERIFY(!m_box->document()->isModified());
}

void tst_BackgroundSave::saveAskedForDuringASave_data()
{
    QTest::addColumn<bool>("samePlace");
    QTest::newRow("same file, same format") << true;
    QTest::newRow("another file") << false;
}

void tst_BackgroundSave::saveAskedForDuringASave()
{
    QFETCH(bool, samePlace);
    const QString first = at("primero.rtf");
    const QString second = samePlace ? first : at("segundo.rtf");
    QSignalSpy ended(m_box.get(), &RichTextBox::saveEnded);
    bool secondSaved = false;
    int endedBeforeSecondReturned = -1;
    // The second saveFile is called from inside the first save's progress handler.
    // endedBeforeSecondReturned records how many saves had ended by the time it returned.
    duringSave(10, [&] {
        secondSaved = m_box->saveFile(second);
        endedBeforeSecondReturned = int(ended.size());
    });

    QVERIFY(m_box->saveFile(first));

    QVERIFY(secondSaved);
    // The second waited for the first; a save to another file ran after it.
    QCOMPARE(endedBeforeSecondReturned, samePlace ? 1 : 2);
    QCOMPARE(ended.size(), samePlace ? 1 : 2);
    const QByteArray expected = RtfWriter::write(m_box->document());
    QCOMPARE(contentOf(first), expected);
    QCOMPARE(contentOf(second), expected);
    QVERIFY(!m_box->document()->isModified());
}

QTEST_MAIN(tst_BackgroundSave)
#include "tst_backgroundsave.moc"
