// Saving large documents from the main window: the status bar follows the
// save, Cancelar and Esc keep the old file and the changes, and closing or
// quitting while a save is on its way waits for it and loses nothing.
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/DurableSave.h"
#include "platform/RichTextBox.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

using TestFiles::contentOf;
using TestFiles::put;

// A small valid RTF file written before each test. A cancelled or failed save must leave exactly
// these bytes.
const QByteArray OldContent = "{\\rtf1 contenido anterior}";

// The text of an RTF file as the program reads it back.
QString savedText(const QString &path)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // Reads the file with the program's own reader into a throwaway document. A file the reader
    // refuses gives a marker text that no expected prefix matches.
    return RtfReader::insert(contentOf(path), cursor) ? document.toPlainText() : QStringLiteral("(not RTF)");
}

QString bigText()
{
    QString text;
    // 60000 numbered lines, zero-padded to six digits from "000000" to "059999", so a test can
    // tell that both the first and the last line were saved.
    for (int line = 0; line < 60000; ++line)
        text += QStringLiteral("L\u00EDnea %1 de un documento muy grande.\n").arg(line, 6, 10, QChar(u'0'));
    return text;
}

// Records any modal window that opens (a question, a message) and closes
// it, until the test is over.
class ModalWatch
{
public:
    ModalWatch()
    {
        // The callback holds its own copies of the two shared pointers and not this, so a call
        // after the watch is gone reads only the cleared flag and does nothing.
        TestSupport::onNextModal([seen = m_seen, active = m_active](QWidget *modal) {
            if (!*active)
                return;
            *seen = modal->windowTitle() + u':' + modal->property("text").toString();
            modal->close();
        });
    }
    ~ModalWatch() { *m_active = false; }
    QString seen() const { return *m_seen; }

private:
    std::shared_ptr<QString> m_seen = std::make_shared<QString>();
    std::shared_ptr<bool> m_active = std::make_shared<bool>(true);
};

} // namespace

class tst_SavingProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void progressShowsWhileSaving();
    void cancelKeepsOldFileAndChanges_data();
    void cancelKeepsOldFileAndChanges();
    void closingWaitsForTheSave();
    void quittingWaitsForTheSave();
    void failedSaveSaysWhy();

private:
    QString at(const char *name) const { return m_files.filePath(QString::fromUtf8(name)); }
    frmDocument *document() const { return m_main->activeDocument(); }
    QLabel *progressLabel() const
    {
        return m_main->statusBar()->findChild<QLabel *>(QStringLiteral("lblFileProgress"));
    }
    QPushButton *cancelButton() const
    {
        return m_main->statusBar()->findChild<QPushButton *>(QStringLiteral("cmdCancelFile"));
    }
    // Runs action once, from within the save, when it has come percent far.
    void duringSave(int percent, const std::function<void()> &action);
    // Ctrl+G in the document, as a person presses it.
    void pressSave();

    // Holds the saved file. The cancel test requires that nothing else, not even a hidden file, is
    // left in it.
    QTemporaryDir m_files;
    QString m_path;
    // Made fresh in init and dropped in cleanup after the window is deleted, so each test starts
    // from its own settings.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    // A QPointer reads null if the window is deleted elsewhere, and the delete in cleanup then
    // does nothing.
    QPointer<frmMain> m_main;
};

void tst_SavingProgress::init()
{
    QVERIFY(m_files.isValid());
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_main = new frmMain;
    m_main->load();
    m_main->resize(1024, 768);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_path = at("grande.rtf");
    QVERIFY(put(m_path, OldContent));
    document()->rtfText()->setText(bigText());
    document()->setFilePath(m_path);
    QWidget *typing = TestSupport::focusForTyping(document()->rtfText());
    QVERIFY(typing);
    // Typed at the start of the text, so every later check expects the text to begin with "Hola. "
    // before the first numbered line.
    QTest::keyClicks(typing, QStringLiteral("Hola. "));
    QVERIFY(document()->isModified());
}

void tst_SavingProgress::cleanup()
{
    delete m_main;
    m_config.reset();
}

void tst_SavingProgress::duringSave(int percent, const std::function<void()> &action)
{
    // Shared so that the once-only flag lives as long as the connection does.
    auto done = std::make_shared<bool>(false);
    connect(document()->rtfText(), &RichTextBox::saveProgressChanged, this,
            [percent, action, done](int reached) {
                // Reports may skip the exact percent, so any value at or past it triggers the
                // action, and the flag stops later reports from running it again. For example,
                // with percent 5, reports of 3, 7 and 12 run it once, at 7.
                if (*done || reached < percent)
                    return;
                *done = true;
                action();
            });
}

void tst_SavingProgress::pressSave()
{
    QWidget *typing = TestSupport::focusForTyping(document()->rtfText());
    QVERIFY(typing);
    QTest::keyClick(typing, Qt::Key_G, Qt::ControlModifier);
}

void tst_SavingProgress::progressShowsWhileSaving()
{
    QVERIFY(!progressLabel()->isVisible());
    QStringList shown;
    bool cancelShown = false;
    // Sampled at every progress report during the save; an empty entry means the label was hidden
    // at that moment.
    connect(document()->rtfText(), &RichTextBox::saveProgressChanged, this, [&] {
        shown.append(progressLabel()->isVisible() ? progressLabel()->text() : QString());
        cancelShown = cancelButton()->isVisible() && cancelButton()->text() == QStringLiteral("Cancelar");
    });
    const ModalWatch modals;

    pressSave();

    QVERIFY(modals.seen().isEmpty());
    // More than two reports, so the save showed steps between 0% and 100%.
    QVERIFY(shown.size() > 2);
    QCOMPARE(shown.constFirst(), QStringLiteral("Guardando archivo... 0%"));
    QCOMPARE(shown.constLast(), QStringLiteral("Guardando archivo... 100%"));
    QVERIFY(cancelShown);
    QVERIFY(!progressLabel()->isVisible());
    QVERIFY(!cancelButton()->isVisible());
    // The file holds exactly what the writer makes of the document now, with nothing added or
    // dropped.
    QCOMPARE(contentOf(m_path), RtfWriter::write(document()->rtfText()->document()));
    QVERIFY(savedText(m_path).startsWith(QStringLiteral("Hola. L\u00EDnea 000000 de")));
    QVERIFY(!document()->isModified());
    QCOMPARE(document()->windowTitle(), m_path);
}

void tst_SavingProgress::cancelKeepsOldFileAndChanges_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Esc in the document") << true;
}

void tst_SavingProgress::cancelKeepsOldFileAndChanges()
{
    QFETCH(bool, byEscape);
    // Cancels at 5%, while most of the file is still to be written; Esc goes to whatever widget
    // has focus at that moment.
    duringSave(5, [this, byEscape] {
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(cancelButton(), Qt::LeftButton);
    });
    const ModalWatch modals;

    pressSave();

    // A cancel is the user's own doing: no message about it.
    QCOMPARE(modals.seen(), QString());
    QVERIFY(!document()->rtfText()->isSaving());
    QVERIFY(document()->isModified());
    QCOMPARE(document()->windowTitle(), m_path);
    QVERIFY(!progressLabel()->isVisible());
    // QTRY, because a leftover file may go a little after the cancel. Only the original name may
    // remain, so any partial file fails the test.
    QTRY_COMPARE(QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grande.rtf"});
    // Byte for byte the content that init wrote.
    QCOMPARE(contentOf(m_path), OldContent);
    // The document takes typing again.
    QTest::keyClicks(TestSupport::focusForTyping(document()->rtfText()), QStringLiteral("X"));
    // The X lands right after "Hola. ", so the cursor is still where the typing left it.
    QVERIFY(document()->rtfText()->text().startsWith(QStringLiteral("Hola. XL\u00EDnea 000000")));
}

void tst_SavingProgress::closingWaitsForTheSave()
{
    QPointer<frmDocument> saving = document();
    bool closed = false;
    // Closes the document's subwindow from inside the save; close returns true only if the window
    // agreed to close.
    duringSave(5, [this, &closed] { closed = m_main->mdiArea()->currentSubWindow()->close(); });
    const ModalWatch modals;

    pressSave();

    // Saved by the time the close went ahead, so nothing was left to ask.
    QVERIFY(closed);
    QCOMPARE(modals.seen(), QString());
    // The document goes away later than the close, so the test waits until the QPointer reads
    // null.
    QTRY_VERIFY(!saving);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(savedText(m_path).startsWith(QStringLiteral("Hola. L\u00EDnea 000000 de")));
    // The last of the 60000 lines, so the save ran to its end instead of stopping when the close
    // came.
    QVERIFY(savedText(m_path).contains(QStringLiteral("L\u00EDnea 059999 de un documento muy grande.")));
}

void tst_SavingProgress::quittingWaitsForTheSave()
{
    bool quit = false;
    // Closes the whole main window from inside the save at 5%; quit is true only if the close went
    // ahead.
    duringSave(5, [this, &quit] { quit = m_main->close(); });
    const ModalWatch modals;

    pressSave();

    QVERIFY(quit);
    QCOMPARE(modals.seen(), QString());
    QVERIFY(savedText(m_path).startsWith(QStringLiteral("Hola. L\u00EDnea 000000 de")));
    QVERIFY(savedText(m_path).contains(QStringLiteral("L\u00EDnea 059999 de un documento muy grande.")));
}

void tst_SavingProgress::failedSaveSaysWhy()
{
    // Set up before the save, so the save meets an ENOSPC failure, the C library's error for a
    // full device.
    const DurableSave::SimulatedFailure fullDisk(100000, ENOSPC);
    QString message;
    // Accepting the box ends its modal loop, so pressSave can return.
    TestSupport::onNextModal([&message](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            message = box->text();
            box->accept();
        }
    });

    pressSave();

    // The path is shown with native separators, followed by the reason in the program's own
    // language.
    QCOMPARE(message, QStringLiteral("No se pudo guardar el documento en:\n") + QDir::toNativeSeparators(m_path)
                          + QStringLiteral("\nNo queda espacio en el disco"));
    QVERIFY(document()->isModified());
    // A failed save leaves both the old file and the unsaved changes.
    QCOMPARE(contentOf(m_path), OldContent);
}

QTEST_MAIN(tst_SavingProgress)
#include "tst_savingprogress.moc"
