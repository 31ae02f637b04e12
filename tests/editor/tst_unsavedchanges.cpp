// Closing a document, the main window or the active document's text (by
// opening a file over it) asks about unsaved changes, and only then.

#include "support/ModalScript.h"
#include "support/TestSupport.h"

#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/SaveQuestion.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the file's bytes, or an empty array when the file cannot be opened, so a missing file
// fails the later startsWith check.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types text into the document as a person does, which marks it changed.
void typeInto(frmDocument *document, const QString &text)
{
    // focusForTyping gives the widget that takes keys for the text box, or null. On null, QVERIFY
    // marks the test failed and returns from this helper.
    QWidget *focused = TestSupport::focusForTyping(document->rtfText());
    QVERIFY(focused);
    QTest::keyClicks(focused, text);
}

} // namespace

class tst_UnsavedChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closingPaths_data();
    void closingPaths();
    void mainWindowAsksEachChangedDocumentInTurn();
    void sessionEndAsksWithoutClosing();

private:
    void close(const QString &how);

    // These members live as long as the test object, so every test function shares one config home
    // and one temporary folder.
    TestSupport::ScopedConfigHome m_config;
    QTemporaryDir m_dir;
    QPointer<frmMain> m_main;
};

void tst_UnsavedChanges::init()
{
    m_main = new frmMain;
    // Keeping the window alive through close lets tests read isVisible after the "main window"
    // path, and leaves the deletion to cleanup.
    m_main->setAttribute(Qt::WA_DeleteOnClose, false);
    m_main->load();
    m_main->show();
    // Waits for activation so that shortcuts such as Ctrl+F4 reach the window.
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void tst_UnsavedChanges::cleanup()
{
    // Whatever the test left changed goes without a question.
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        // Only document children have text whose modified flag can be cleared.
        if (auto *document = qobject_cast<frmDocument *>(sub->widget()))
            document->rtfText()->document()->setModified(false);
    }
    delete m_main;
    // Files written by one row are removed, so the next row's QFile::exists check starts from an
    // empty folder.
    QDir folder(m_dir.path());
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
}

// The active document's text is ended one of four ways: its subwindow close box, Ctrl+F4 in the
// text, closing the main window, or, for any other value, the open-file menu action.
void tst_UnsavedChanges::close(const QString &how)
{
    frmDocument *document = m_main->activeDocument();
    if (how == QLatin1String("close box")) {
        qobject_cast<QMdiSubWindow *>(document->parentWidget())->close();
    } else if (how == QLatin1String("Ctrl+F4")) {
        QWidget *focused = TestSupport::focusForTyping(document->rtfText());
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_F4, Qt::ControlModifier);
    } else if (how == QLatin1String("main window")) {
        m_main->close();
    } else {
        m_main->findChild<QAction *>(QStringLiteral("mnuFileOpen"))->trigger();
    }
    // Runs the deferred deletions now, so a closed document's QPointer is already null when it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_UnsavedChanges::closingPaths_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("answer");  // to the question; empty: no question expected
    QTest::addColumn<bool>("chooseFile"); // in the save dialog that "Sí" opens
    QTest::addColumn<bool>("documentStays");
    QTest::addColumn<bool>("fileWritten");

    for (const char *how : {"close box", "Ctrl+F4", "main window", "open a file"}) {
        // Opening a file replaces the text but keeps the window, so documentStays is true in every
        // "open a file" row.
        const bool opening = QByteArray(how) == "open a file";
        const auto row = [how](const char *what) -> QTestData & { return QTest::addRow("%s, %s", how, what); };
        // Unchanged text must ask nothing and write nothing.
        row("unchanged") << how << false << "" << false << opening << false;
        row("Sí") << how << true << "Sí" << true << opening << true;
        // Cancelling the save dialog after "Sí" keeps the document on every path.
        row("Sí, save cancelled") << how << true << "Sí" << false << true << false;
        row("No") << how << true << "No" << false << opening << false;
        row("Cancelar") << how << true << "Cancelar" << false << true << false;
    }
}

void tst_UnsavedChanges::closingPaths()
{
    QFETCH(QString, how);
    QFETCH(bool, changed);
    QFETCH(QString, answer);
    QFETCH(bool, chooseFile);
    QFETCH(bool, documentStays);
    QFETCH(bool, fileWritten);

    // A QPointer lets the test tell whether closing destroyed the document.
    QPointer<frmDocument> document = m_main->activeDocument();
    if (changed)
        typeInto(document, QStringLiteral("Notas"));
    // The target file inside the temporary folder, chosen in the save dialog when chooseFile is
    // set.
    const QString target = m_dir.filePath(QStringLiteral("notas.rtf"));
    QString question;
    QList<ModalScript::Answer> answers;
    if (!answer.isEmpty())
        answers << clickButton(answer, [&](QMessageBox *box) { question = box->text(); });
    // Only "Sí" leads to a save dialog, which is answered either by choosing target or by
    // cancelling.
    if (answer == QStringLiteral("Sí"))
        answers << (chooseFile ? ::chooseFile(target) : cancelDialog());
    ModalScript script(answers); // a file dialog of "open a file" is cancelled

    close(how);

    if (!answer.isEmpty())
        QCOMPARE(question, QStringLiteral("¿Desea guardar los cambios en Documento 1?"));
    else
        QVERIFY(!script.titles.contains(QStringLiteral("Tarvelin")));
    QCOMPARE(bool(document), documentStays);
    QCOMPARE(QFile::exists(target), fileWritten);
    if (fileWritten)
        QVERIFY(fileContent(target).startsWith("{\\rtf"));
    if (document && changed && !fileWritten && answer != QLatin1String("No"))
        QCOMPARE(document->rtfText()->text(), QStringLiteral("Notas"));
    // Whatever stopped, the program goes on with its main window.
    QCOMPARE(m_main->isVisible(), how != QLatin1String("main window") || documentStays);
}

void tst_UnsavedChanges::mainWindowAsksEachChangedDocumentInTurn()
{
    typeInto(m_main->activeDocument(), QStringLiteral("uno"));
    // Two new documents are opened: Documento 2 stays empty and Documento 3 becomes active and is
    // changed.
    m_main->openNewDocument();
    m_main->openNewDocument();
    typeInto(m_main->activeDocument(), QStringLiteral("tres"));

    QStringList questions;
    const auto note = [&](QMessageBox *box) { questions << box->text(); };
    // Answers are used in order: "No" for the first changed document, "Cancelar" for the second.
    ModalScript script({clickButton(QStringLiteral("No"), note), clickButton(QStringLiteral("Cancelar"), note)});
    m_main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(questions,
             (QStringList{"¿Desea guardar los cambios en Documento 1?", "¿Desea guardar los cambios en Documento 3?"}));
    // Documento 1 was let go and Documento 2 had nothing to save; the cancel kept Documento 3.
    QVERIFY(m_main->isVisible());
    // Documento 1 was closed after "No" and Documento 2 had nothing to ask about; the cancel kept
    // only Documento 3.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(m_main->activeDocument()->rtfText()->text(), QStringLiteral("tres"));
}

void tst_UnsavedChanges::sessionEndAsksWithoutClosing()
{
    typeInto(m_main->activeDocument(), QStringLiteral("uno"));
    m_main->openNewDocument();
    typeInto(m_main->activeDocument(), QStringLiteral("dos"));

    ModalScript answerNo({clickButton(QStringLiteral("No")), clickButton(QStringLiteral("No"))});
    // maybeSaveAll asks about each changed document without closing any, and returns true when
    // none was cancelled.
    QVERIFY(m_main->maybeSaveAll());
    QCOMPARE(answerNo.titles.size(), 2);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);

    ModalScript answerCancel({clickButton(QStringLiteral("Cancelar"))});
    // A cancel makes it return false and stop asking, so only one question appears although two
    // documents are changed.
    QVERIFY(!m_main->maybeSaveAll());
    QCOMPARE(answerCancel.titles.size(), 1);
}

QTEST_MAIN(tst_UnsavedChanges)
#include "tst_unsavedchanges.moc"
