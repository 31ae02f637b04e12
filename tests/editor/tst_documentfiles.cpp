// The main window's file commands on documents: open, save, save as, print,
// the printer dialog and inserting a picture, driven through the menus.

#include "support/ModalScript.h"
#include "support/PdfText.h"

#include "app/frmMain.h"
#include "editor/DocumentFileCommands.h"
#include "editor/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/DefaultPrinter.h"
#include "platform/RichTextBox.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <csignal>
#include <sys/resource.h>

namespace {

// Reads the whole file; a missing or unreadable file yields an empty array rather than an error,
// so it shows up as a content mismatch.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when the file opens for writing, which truncates any old content, and every byte
// is written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The plain text a file shows when loaded into a fresh control.
QString loadedText(const QString &path)
{
    // A file the control cannot load gives a marker string that matches none of the expected
    // texts, so the comparison fails visibly instead of matching an empty document.
    RichTextBox box;
    return box.loadFile(path) ? box.text() : QStringLiteral("<not loadable>");
}

// Walks every fragment of every block and, for each image fragment, looks up the image resource by
// the format's name; the result keeps document order with one entry per fragment, so two fragments
// naming one resource give two entries.
QList<QImage> pictures(const QTextDocument *document)
{
    QList<QImage> found;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                const QVariant image =
                    document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
                // A name with no resource gives an empty QVariant, which converts to a null
                // QImage, so the size and pixel checks on it fail.
                found.append(image.value<QImage>());
            }
        }
    }
    return found;
}

// Minimal RTF whose plain text is "Hola mundo" with "mundo" in bold; tests load it and check the
// text and the bold run at offsets 5 to 10.
const QByteArray SampleRtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\froman Times New Roman;}}"
                             "\\f0\\fs24 Hola \\b mundo\\b0\\par}";

} // namespace

// Each test gets a fresh main window and an emptied temporary folder; dialogs that a command opens
// are answered by ModalScript objects created just before the command is triggered, and their
// recorded titles show which dialogs appeared.
class tst_DocumentFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unnamedSaveAsksEachTime();
    void saveAsThenSaveWritesWithoutDialog();
    void saveAsFormat_data();
    void saveAsFormat();
    void textFileStaysText_data();
    void textFileStaysText();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void openWithNoWindowCreatesDocument_data();
    void openWithNoWindowCreatesDocument();
    void openReplacesActiveDocument();
    void openFailureIsReported();
    void failedSaveShowsMessageAndKeepsFile_data();
    void failedSaveShowsMessageAndKeepsFile();
    void printSelectionOrWholeDocument_data();
    void printSelectionOrWholeDocument();
    void printStartsFromDocumentPage();
    void newDocumentTakesPrinterPaper();
    void pageSetupNeverPrints_data();
    void pageSetupNeverPrints();
    void commandsWithoutDocument_data();
    void commandsWithoutDocument();
    void insertImageIsSavedWithDocument();

private:
    // Finds the action by object name and triggers it directly, so the command runs as from the
    // menu without opening the menu.
    void trigger(const char *item) { m_main->findChild<QAction *>(QLatin1String(item))->trigger(); }
    // Follows whichever child window is active, so after opening or creating a document it refers
    // to the new one; text() depends on it and needs an active document.
    frmDocument *document() const { return m_main->activeDocument(); }
    RichTextBox *text() const { return document()->rtfText(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are listed too, so a leftover temporary or backup file beside the target would
    // show up; folders are not listed.
    QStringList filesInFolder() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    void closeAllChildren();
    int documentCount() const;

    TestSupport::ScopedConfigHome m_config;
    // One folder serves all tests of the object; cleanup empties its files after each test instead
    // of making a new folder.
    QTemporaryDir m_dir;
    // Created in init and deleted in cleanup, once per test function and data row.
    frmMain *m_main = nullptr;
};

// Qt Test calls this before every test function, once per data row, so each row starts with a
// freshly loaded main window whose active document the tests treat as "Documento 1".
void tst_DocumentFiles::init()
{
    QVERIFY(m_dir.isValid());
    m_main = new frmMain;
    m_main->load();
    QVERIFY(document());
}

void tst_DocumentFiles::cleanup()
{
    // Only files are removed, not folders, so a test that makes a subfolder has to remove it
    // itself, as the failed-save test does.
    delete m_main;
    QDir folder(m_dir.path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

// Closed subwindows may be deleted later; flushing the posted DeferredDelete events destroys them
// now, so the subwindow list is already empty when the check runs and the test goes on.
void tst_DocumentFiles::closeAllChildren()
{
    m_main->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
}

// Counts only subwindows whose widget is a frmDocument, so a plain QWidget child added by a test
// is left out; the comparison's bool adds 0 or 1.
int tst_DocumentFiles::documentCount() const
{
    int count = 0;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
        count += qobject_cast<frmDocument *>(sub->widget()) != nullptr;
    return count;
}

void tst_DocumentFiles::unnamedSaveAsksEachTime()
{
    const QString first = path(QStringLiteral("uno.rtf"));
    const QString second = path(QStringLiteral("dos.rtf"));
    text()->setText(QStringLiteral("Primer borrador"));

    QStringList filters;
    // The check runs while the dialog is still open, capturing its name filters and that it is in
    // save mode.
    ModalScript firstSave({chooseFile(first, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    })});
    trigger("mnuFileSave");
    QCOMPARE(firstSave.titles, QStringList{"Opslaan"});
    QCOMPARE(filters, QStringList({"Archivos de texto formateado (*.rtf)", "Archivos de texto (*.txt)",
                                   "Todos los archivos (*)"}));
    // The title stays "Documento 1" after saving, so the document remains unnamed and the next
    // Save shows the dialog again.
    QCOMPARE(document()->windowTitle(), QStringLiteral("Documento 1"));
    QCOMPARE(loadedText(first), QStringLiteral("Primer borrador"));

    text()->setText(QStringLiteral("Segundo borrador"));
    QString offered;
    // The dialog offers the last chosen name, uno.rtf, but the handler picks dos.rtf, so the
    // second text goes only to the new file.
    ModalScript secondSave(
        {chooseFile(second, [&](QFileDialog *dialog) { offered = dialog->selectedFiles().value(0); })});
    trigger("mnuFileSave");
    QCOMPARE(secondSave.titles, QStringList{"Opslaan"});
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("uno.rtf")); // the last name chosen
    QCOMPARE(document()->windowTitle(), QStringLiteral("Documento 1"));
    QCOMPARE(loadedText(second), QStringLiteral("Segundo borrador"));
    QCOMPARE(loadedText(first), QStringLiteral("Primer borrador"));
}

void tst_DocumentFiles::saveAsThenSaveWritesWithoutDialog()
{
    const QString notes = path(QStringLiteral("notas.txt"));
    QVERIFY(writeFile(notes, "contenido anterior"));
    text()->setText(QStringLiteral("Notas del día"));

    // The file already exists, so after the file choice Save As asks whether to replace it; the
    // second handler answers Yes.
    ModalScript saveAs({chooseFile(notes), clickStandardButton(QMessageBox::Yes)});
    trigger("mnuFileSaveAs");
    QCOMPARE(saveAs.titles, (QStringList{"Guardar como...", "Guardar como..."})); // the file exists: replace it?
    QCOMPARE(document()->windowTitle(), notes);
    QCOMPARE(fileContent(notes), QString::fromUtf8("Notas del día").toUtf8()); // a ".txt" name gets plain text

    text()->setText(QStringLiteral("Notas corregidas"));
    // No handlers are given; an empty title list afterwards shows that Save ran without any
    // dialog, because Save As gave the document a name.
    ModalScript save;
    TestSupport::toolbarButton(m_main, QStringLiteral("Opslaan"))->trigger();
    QCOMPARE(save.titles, QStringList());
    QCOMPARE(loadedText(notes), QStringLiteral("Notas corregidas"));
    QCOMPARE(document()->windowTitle(), notes);
    QCOMPARE(filesInFolder(), QStringList{"notas.txt"}); // no temporary file left behind
}

// ".txt" in any case gives text and ".rtf" gives RTF; any other extension, or none, keeps the
// current format, so "carta.doc" from RTF stays RTF and "leeme.md" from text stays text.
void tst_DocumentFiles::saveAsFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("written");
    const int rtf = RichTextBox::RtfFormat;
    const int text = RichTextBox::TextFormat;
    QTest::newRow(".txt from RTF") << "notas.txt" << rtf << text;
    QTest::newRow(".TXT in capitals") << "NOTAS.TXT" << rtf << text;
    QTest::newRow(".rtf from text") << "carta.rtf" << text << rtf;
    QTest::newRow("other name keeps text") << "leeme.md" << text << text;
    QTest::newRow("other name keeps RTF") << "carta.doc" << rtf << rtf;
    QTest::newRow("no extension keeps RTF") << "carta" << rtf << rtf;
}

void tst_DocumentFiles::saveAsFormat()
{
    QFETCH(QString, name);
    QFETCH(int, current);
    QFETCH(int, written);
    // Calls the static function directly, without any dialog; the enum is cast to int to compare
    // with the table.
    QCOMPARE(int(DocumentFileCommands::saveAsFormat(path(name), RichTextBox::FileFormat(current))), written);
}

void tst_DocumentFiles::textFileStaysText_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("edited");
    // In each row the edited bytes are the original with "X " put before the first character, so
    // encoding and line endings must survive the edit.
    QTest::newRow("UTF-8, LF") << QByteArray("l\xc3\xadnea uno\nl\xc3\xadnea dos\n")
                               << QByteArray("X l\xc3\xadnea uno\nl\xc3\xadnea dos\n");
    QTest::newRow("Windows-1252, CR LF") << QByteArray("l\xednea uno\r\nl\xednea dos\r\n")
                                         << QByteArray("X l\xednea uno\r\nl\xednea dos\r\n");
    // With a byte order mark, "X " goes after the mark: the mark must be kept and is not part of
    // the text.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbfuno\ndos") << QByteArray("\xef\xbb\xbfX uno\ndos");
}

void tst_DocumentFiles::textFileStaysText()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, edited);
    const QString notes = path(QStringLiteral("notas.txt"));
    QVERIFY(writeFile(notes, original));
    ModalScript open({chooseFile(notes)});
    trigger("mnuFileOpen");
    QCOMPARE(document()->windowTitle(), notes);

    // Saved unchanged, the file keeps every byte.
    trigger("mnuFileSave");
    QCOMPARE(fileContent(notes), original);

    // The caret at 0 puts the insertion before the first visible character.
    text()->setSelStart(0);
    text()->insertPlainText(QStringLiteral("X "));
    trigger("mnuFileSave");
    // Bytes equal to the original plus "X " show the file is rewritten in its own encoding and
    // line endings, not as RTF.
    QCOMPARE(fileContent(notes), edited);
}

void tst_DocumentFiles::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");

    // Each row pairs a menu item with the title of the dialog it shows, which the script cancels.
    QTest::newRow("open") << "mnuFileOpen"
                          << "Abrir";
    QTest::newRow("save") << "mnuFileSave"
                          << "Opslaan";
    QTest::newRow("save as") << "mnuFileSaveAs"
                             << "Guardar como...";
    QTest::newRow("print") << "mnuFilePrint"
                           << "Afdrukken";
    QTest::newRow("page") << "mnuFilePageSetup"
                          << "Pagina-instellingen";
    // Nothing has set a title yet: the file dialog's own one shows.
    QTest::newRow("insert image") << "mnuFileInsertfile" << QFileDialog::tr("Open");
}

void tst_DocumentFiles::cancelChangesNothing()
{
    QFETCH(QString, item);
    QFETCH(QString, title);

    // A file name chosen before is offered again, but a cancel returns none.
    m_main->commonDialog()->setFileName(path(QStringLiteral("anterior.rtf")));
    text()->setText(QStringLiteral("Texto original"));
    // Selects "original" (offset 6, 8 characters), so a print could offer the selection and an
    // inserted picture would replace it.
    text()->setSelStart(6);
    text()->setSelLength(8);
    // HTML captures text and formatting together, so any change the cancelled command made would
    // show in the comparison.
    const QString html = text()->toHtml();

    ModalScript script({cancelDialog([&](QWidget *modal) {
        // Aimed at a file, so that a print that went ahead would show up.
        if (auto *fileName = modal->findChild<QLineEdit *>(QStringLiteral("filename")))
            fileName->setText(path(QStringLiteral("impreso.pdf")));
    })});
    // trigger takes a char pointer, so the item name is converted to Latin-1 for the call.
    trigger(item.toLatin1().constData());

    QCOMPARE(script.titles, QStringList{title});
    QCOMPARE(text()->toHtml(), html);
    QCOMPARE(document()->windowTitle(), QStringLiteral("Documento 1"));
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    // An empty folder shows that nothing was saved and no print output was written to impreso.pdf.
    QCOMPARE(filesInFolder(), QStringList());
    // Print and page setup show a printer dialog, not the file dialog, so the file name is checked
    // only for the file commands, where a cancel leaves it empty.
    if (item != QLatin1String("mnuFilePrint") && item != QLatin1String("mnuFilePageSetup"))
        QCOMPARE(m_main->commonDialog()->fileName(), QString());
}

void tst_DocumentFiles::openWithNoWindowCreatesDocument_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("cancel") << false;
    QTest::newRow("choose a file") << true;
}

// With no child window, Open first creates a new document and shows the dialog while it exists; on
// cancel that empty document stays, and on a choice the file is loaded into it.
void tst_DocumentFiles::openWithNoWindowCreatesDocument()
{
    QFETCH(bool, choose);
    const QString sample = path(QStringLiteral("muestra.rtf"));
    QVERIFY(writeFile(sample, SampleRtf));
    closeAllChildren();

    QString captionDuringDialog;
    // Runs while the dialog is open, recording which document, if any, exists at that moment.
    const auto inspect = [&](QWidget *) {
        captionDuringDialog = document() ? document()->windowTitle() : QStringLiteral("<no document>");
    };
    ModalScript script({choose ? chooseFile(sample, inspect) : cancelDialog(inspect)});
    trigger("mnuFileOpen");

    QCOMPARE(script.titles, QStringList{"Abrir"});
    // The number continues from the first document even though that window was closed.
    QCOMPARE(captionDuringDialog, QStringLiteral("Documento 2"));
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(document()->windowTitle(), choose ? sample : QStringLiteral("Documento 2"));
    QCOMPARE(text()->text(), choose ? QStringLiteral("Hola mundo") : QString());
}

void tst_DocumentFiles::openReplacesActiveDocument()
{
    const QString sample = path(QStringLiteral("muestra.rtf"));
    QVERIFY(writeFile(sample, SampleRtf));
    text()->insertPlainText(QStringLiteral("Texto sin guardar"));
    frmDocument *first = document();
    // The new document becomes active; its unsaved text is what Open will replace.
    m_main->openNewDocument();
    text()->insertPlainText(QStringLiteral("Otro texto sin guardar"));

    // The file replaces the changed text, so the question about it comes first.
    ModalScript script({clickButton(QStringLiteral("No")), chooseFile(sample)});
    TestSupport::toolbarButton(m_main, QStringLiteral("Openen"))->trigger();

    // First the question about the unsaved changes under the application title, then the open
    // dialog.
    QCOMPARE(script.titles, (QStringList{"Tarvelin", "Abrir"}));
    // Still two windows: the file went into the active document rather than a new window.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(document()->windowTitle(), sample);
    QCOMPARE(text()->text(), QStringLiteral("Hola mundo"));
    // Characters 5 to 10 are "mundo", bold in the sample, so formatting was loaded and not only
    // text.
    text()->setSelStart(5);
    text()->setSelLength(5);
    QCOMPARE(text()->selBold(), RichTextBox::TriState::True);
    // The inactive document keeps its unsaved text and its title.
    QCOMPARE(first->rtfText()->text(), QStringLiteral("Texto sin guardar"));
    QCOMPARE(first->windowTitle(), QStringLiteral("Documento 1"));
}

void tst_DocumentFiles::openFailureIsReported()
{
    const QString vanishing = path(QStringLiteral("borrado.rtf"));
    QVERIFY(writeFile(vanishing, SampleRtf));
    text()->setText(QStringLiteral("Texto original"));

    // The file disappears between the dialog and the load.
    QString message;
    // Chooses the file, then deletes it before the dialog returns, so the load that follows fails.
    ModalScript script({[&](QWidget *modal) {
                            chooseFile(vanishing)(modal);
                            QFile::remove(vanishing);
                        },
                        clickButton(QStringLiteral("OK"), [&](QMessageBox *box) { message = box->text(); })});
    trigger("mnuFileOpen");

    QCOMPARE(script.titles, (QStringList{"Abrir", "Tarvelin"}));
    // The path, then the system's reason.
    const QString opening = QStringLiteral("No se pudo abrir el documento:\n") + vanishing + u'\n';
    // The wording of the system's reason varies, so only the fixed start and the path are checked,
    // plus that something follows.
    QVERIFY2(message.startsWith(opening) && message.size() > opening.size(), qPrintable(message));
    // A failed load leaves title and text of the active document as they were.
    QCOMPARE(document()->windowTitle(), QStringLiteral("Documento 1"));
    QCOMPARE(text()->text(), QStringLiteral("Texto original"));
}

void tst_DocumentFiles::failedSaveShowsMessageAndKeepsFile_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QString>("reason");
    // The expected reasons are the exact last lines of the warning message for each case.
    QTest::newRow("folder gone") << true << QStringLiteral("La carpeta no existe");
    QTest::newRow("write error") << false << QStringLiteral("El archivo es demasiado grande");
}

void tst_DocumentFiles::failedSaveShowsMessageAndKeepsFile()
{
    QFETCH(bool, folderMissing);
    QFETCH(QString, reason);
    // The target sits in a subfolder so that deleting the folder can make the save fail.
    QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
    const QString target = path(QStringLiteral("sub/carta.rtf"));
    text()->setText(QStringLiteral("Carta anterior"));
    ModalScript saveAs({chooseFile(target)});
    trigger("mnuFileSaveAs");
    QCOMPARE(document()->windowTitle(), target);
    // Kept to show later that a failed write leaves the earlier file unchanged.
    const QByteArray old = fileContent(target);
    QCOMPARE(loadedText(target), QStringLiteral("Carta anterior"));

    // 20000 characters, far past the 64-byte limit set below, so the write must exceed it.
    text()->setText(QString(20000, u'x'));
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Writing past RLIMIT_FSIZE sends SIGXFSZ, which ends the process by default; ignoring it
    // makes the write fail with an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (folderMissing) {
        QVERIFY(QDir(path(QStringLiteral("sub"))).removeRecursively());
    } else {
        // Files may not grow past a few bytes: the write fails as on a full disk.
        rlimit small = previous;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString message;
    ModalScript save({acceptDialog([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            icon = box->icon();
            message = box->text();
        }
    })});
    trigger("mnuFileSave");
    // Restored right after the save and before any check, since a failing QCOMPARE returns at once
    // and would leave the limit and signal in place for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    QCOMPARE(save.titles, QStringList{"Tarvelin"});
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(message, QStringLiteral("No se pudo guardar el documento en:\n") + target + u'\n' + reason);
    QCOMPARE(document()->windowTitle(), target);
    // With the write error the old file keeps every byte and no other file is left beside it; with
    // the folder gone there is nothing to compare.
    if (!folderMissing) {
        QCOMPARE(fileContent(target), old);
        QCOMPARE(QDir(path(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden), QStringList{"carta.rtf"});
    }
    // cleanup removes only files, so the subfolder is removed here.
    QDir(path(QStringLiteral("sub"))).removeRecursively();
}

void tst_DocumentFiles::printSelectionOrWholeDocument_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("chooseAllInDialog");
    QTest::addColumn<bool>("selectionOffered");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");

    // "Primera línea" / "Segunda línea"
    QTest::newRow("nothing selected") << 3 << 0 << false << false << QStringList{"Primera", "Segunda"} << QStringList{};
    // "Primera línea" is 13 characters and the line break is at 13, so offset 14 with length 7
    // selects "Segunda".
    QTest::newRow("word selected") << 14 << 7 << false << true << QStringList{"Segunda"}
                                   << QStringList{"Primera", "línea"};
    // Clicking "All" in the dialog still prints only the selection, the same output as the row
    // above.
    QTest::newRow("all chosen in the dialog")
        << 14 << 7 << true << true << QStringList{"Segunda"} << QStringList{"Primera", "línea"};
}

void tst_DocumentFiles::printSelectionOrWholeDocument()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, chooseAllInDialog);
    QFETCH(bool, selectionOffered);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);

    // A print with a selection first, so that its choice could linger.
    text()->setText(QStringLiteral("Primera línea\nSegunda línea"));
    text()->setSelStart(0);
    text()->setSelLength(3);
    // The earlier print is cancelled; it only gives its choice a chance to carry over.
    ModalScript earlier({cancelDialog()});
    trigger("mnuFilePrint");

    text()->setSelStart(selStart);
    text()->setSelLength(selLength);
    const QString pdf = path(QStringLiteral("impreso.pdf"));
    // Start values the handler must overwrite, so a handler that never ran fails the checks below.
    QAbstractPrintDialog::PrintRange range = QAbstractPrintDialog::PageRange;
    bool selectionOption = false;
    bool pageRangeOption = true;
    ModalScript script({printToFile(pdf, [&](QPrintDialog *dialog) {
        range = dialog->printRange();
        selectionOption = dialog->testOption(QAbstractPrintDialog::PrintSelection);
        pageRangeOption = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        if (chooseAllInDialog) {
            // The radio button is found by object name; if the dialog has none, nothing is
            // clicked.
            if (auto *all = dialog->findChild<QRadioButton *>(QStringLiteral("printAll")))
                all->click();
        }
    })});
    TestSupport::toolbarButton(m_main, QStringLiteral("Afdrukken"))->trigger();

    QCOMPARE(script.titles, QStringList{"Afdrukken"});
    // With a selection the dialog opens on Selection, without one on AllPages, not on the earlier
    // print's choice.
    QCOMPARE(range, selectionOffered ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    QCOMPARE(selectionOption, selectionOffered);
    QVERIFY(!pageRangeOption);
    const QString output = pdfText(pdf);
    for (const QString &word : printed)
        QVERIFY2(output.contains(word), qPrintable(word + QStringLiteral(" missing from: ") + output));
    for (const QString &word : notPrinted)
        QVERIFY2(!output.contains(word), qPrintable(word + QStringLiteral(" printed in: ") + output));
    // The text reads back with CR LF between lines, though set with a bare line feed; printing
    // must not change it.
    QCOMPARE(text()->text(), QStringLiteral("Primera línea\r\nSegunda línea"));
}

// An A4 document with 2 cm margins opens the print dialog on A4 with those
// margins, and prints on A4 inside them.
void tst_DocumentFiles::printStartsFromDocumentPage()
{
    const QString a4 = path(QStringLiteral("a4.rtf"));
    // 11906 by 16838 twips is A4 (210 by 297 mm at 1440 twips per inch), and 1134 twips on each
    // side is 2 cm.
    QVERIFY(writeFile(a4, "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
                          "{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 Hola\\par}"));
    ModalScript open({chooseFile(a4)});
    trigger("mnuFileOpen");
    QCOMPARE(document()->windowTitle(), a4);

    const QString pdf = path(QStringLiteral("a4.pdf"));
    QPageLayout offered;
    // The layout is read while the dialog is open, before the print changes anything.
    ModalScript print({printToFile(pdf, [&](QPrintDialog *dialog) { offered = dialog->printer()->pageLayout(); })});
    trigger("mnuFilePrint");
    QCOMPARE(offered.pageSize().id(), QPageSize::A4);
    QCOMPARE(offered.orientation(), QPageLayout::Portrait);
    // Converting twips to millimetres gives about 20.0, so the margins are rounded to whole
    // millimetres.
    const QMarginsF margins = offered.margins(QPageLayout::Millimeter);
    QCOMPARE(qRound(margins.left()), 20);
    QCOMPARE(qRound(margins.top()), 20);
    QCOMPARE(qRound(margins.right()), 20);
    QCOMPARE(qRound(margins.bottom()), 20);
    // 595 by 842 points is A4; on failure, 60 bytes from "MediaBox" are shown.
    QVERIFY2(fileContent(pdf).contains("/MediaBox [0 0 595.000000 842.000000]"), fileContent(pdf).mid(fileContent(pdf).indexOf("MediaBox"), 60).constData());
    // 2 cm are 56.7 points: the text starts there, not at the printer's own margins.
    const QPointF word = pdfWordPlace(pdf, QStringLiteral("Hola"));
    // x must be within 2 points of 56.7 and y within 56 to 62 points.
    QVERIFY2(qAbs(word.x() - 56.7) < 2 && word.y() > 56 && word.y() < 62,
             qPrintable(QStringLiteral("%1, %2").arg(word.x()).arg(word.y())));
}

// Without a page of its own, a new document is written for the default
// printer's paper.
void tst_DocumentFiles::newDocumentTakesPrinterPaper()
{
    // The factory gives a PDF printer on Legal paper; it is reset right after, so only the new
    // document's creation uses it.
    DefaultPrinter::setFactory([] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::Legal));
        return printer;
    });
    m_main->openNewDocument();
    DefaultPrinter::setFactory({});
    text()->setText(QStringLiteral("Carta"));
    const QString saved = path(QStringLiteral("legal.rtf"));
    ModalScript save({chooseFile(saved)});
    trigger("mnuFileSave");
    // 12240 by 20160 twips is 8.5 by 14 inches at 1440 per inch, the Legal size.
    QVERIFY2(fileContent(saved).contains("\\paperw12240\\paperh20160\\margl1800\\margr1800"),
             fileContent(saved).constData());
}

void tst_DocumentFiles::pageSetupNeverPrints_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void tst_DocumentFiles::pageSetupNeverPrints()
{
    QFETCH(bool, accept);
    text()->setText(QStringLiteral("Primera línea"));
    text()->setSelStart(0);
    text()->setSelLength(7);
    const QString pdf = path(QStringLiteral("pagina.pdf"));
    // A real print with a 7-character selection, so its options are the ones left behind.
    ModalScript print({printToFile(path(QStringLiteral("antes.pdf")))});
    trigger("mnuFilePrint");
    QVERIFY(QFile::exists(path(QStringLiteral("antes.pdf"))));
    // The selection is cleared, yet page setup must still open on Selection.
    text()->setSelLength(0);

    // The options stay as the print left them: the selection is still offered.
    QAbstractPrintDialog::PrintRange range = QAbstractPrintDialog::AllPages;
    const auto inspect = [&](QPrintDialog *dialog) { range = dialog->printRange(); };
    // Accepting goes through printing to a file, cancelling only inspects the dialog; either way
    // no PDF may appear.
    ModalScript page({accept ? printToFile(pdf, inspect)
                             : cancelDialog([&](QWidget *modal) { inspect(qobject_cast<QPrintDialog *>(modal)); })});
    trigger("mnuFilePageSetup");

    QCOMPARE(page.titles, QStringList{"Pagina-instellingen"});
    QCOMPARE(range, QAbstractPrintDialog::Selection);
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(text()->text(), QStringLiteral("Primera línea"));
}

void tst_DocumentFiles::commandsWithoutDocument_data()
{
    QTest::addColumn<bool>("otherChild"); // else no child window at all
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("documents");

    const QStringList none;
    // With no window, Open makes a document and loads the sample, and page setup still shows its
    // dialog; the other commands show nothing.
    QTest::newRow("no window: open") << false << "mnuFileOpen" << QStringList{"Abrir"} << 1;
    QTest::newRow("no window: save") << false << "mnuFileSave" << none << 0;
    QTest::newRow("no window: save as") << false << "mnuFileSaveAs" << none << 0;
    QTest::newRow("no window: print") << false << "mnuFilePrint" << none << 0;
    QTest::newRow("no window: page") << false << "mnuFilePageSetup" << QStringList{"Pagina-instellingen"} << 0;
    QTest::newRow("no window: insert image") << false << "mnuFileInsertfile" << none << 0;
    // With a plain child, Save As and Print still show their dialogs, but nothing is written and
    // no document is made.
    QTest::newRow("other window: open") << true << "mnuFileOpen" << QStringList{"Abrir"} << 0;
    QTest::newRow("other window: save") << true << "mnuFileSave" << none << 0;
    QTest::newRow("other window: save as") << true << "mnuFileSaveAs" << QStringList{"Guardar como..."} << 0;
    QTest::newRow("other window: print") << true << "mnuFilePrint" << QStringList{"Afdrukken"} << 0;
    QTest::newRow("other window: page") << true << "mnuFilePageSetup" << QStringList{"Pagina-instellingen"} << 0;
    QTest::newRow("other window: insert image") << true << "mnuFileInsertfile" << none << 0;
}

void tst_DocumentFiles::commandsWithoutDocument()
{
    QFETCH(bool, otherChild);
    QFETCH(QString, item);
    QFETCH(QStringList, titles);
    QFETCH(int, documents);

    // The sample lives in its own folder so it does not count among the files checked below.
    QTemporaryDir sources;
    const QString sample = sources.filePath(QStringLiteral("muestra.rtf"));
    QVERIFY(writeFile(sample, SampleRtf));
    closeAllChildren();
    if (otherChild)
        m_main->addChild(new QWidget);

    // Every dialog is answered as if the user went ahead; nothing may be written.
    bool selectionOffered = false;
    ModalScript script({[&](QWidget *modal) {
        // Open-mode dialogs get the sample, save-mode ones a new name in the test folder, so a
        // save would show up there.
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            chooseFile(files->acceptMode() == QFileDialog::AcceptOpen ? sample
                                                                      : path(QStringLiteral("nuevo.rtf")))(modal);
        } else if (auto *print = qobject_cast<QPrintDialog *>(modal)) {
            selectionOffered = print->testOption(QAbstractPrintDialog::PrintSelection);
            printToFile(path(QStringLiteral("impreso.pdf")))(modal);
        }
    }});
    trigger(item.toLatin1().constData());

    QCOMPARE(script.titles, titles);
    QVERIFY(!selectionOffered);
    QCOMPARE(documentCount(), documents);
    // With the plain child one subwindow remains; without it, the count equals the number of
    // documents.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), otherChild ? 1 : documents);
    QCOMPARE(filesInFolder(), QStringList());
    if (documents)
        QCOMPARE(text()->text(), QStringLiteral("Hola mundo"));
}

void tst_DocumentFiles::insertImageIsSavedWithDocument()
{
    // One solid colour, so a single pixel check proves the image data survived.
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QString bitmap = path(QStringLiteral("rojo.bmp"));
    QVERIFY(picture.save(bitmap, "BMP"));

    // The command sets no title: the dialog keeps the one the last command gave it.
    ModalScript earlier({cancelDialog()});
    trigger("mnuFileSaveAs");

    // Two spaces with the caret at 6 between them, where the picture goes.
    text()->setText(QStringLiteral("Foto:  fin"));
    text()->setSelStart(6);
    QStringList filters;
    ModalScript insert({chooseFile(bitmap, [&](QFileDialog *dialog) { filters = dialog->nameFilters(); })});
    trigger("mnuFileInsertfile");
    // The title is the one Save As left, showing that insert sets none.
    QCOMPARE(insert.titles, QStringList{"Guardar como..."});
    QCOMPARE(filters, QStringList{"bitmap (*.bmp)"});
    // The picture appears in the plain text as the object replacement character.
    QCOMPARE(text()->text(), QStringLiteral("Foto: ") + QChar::ObjectReplacementCharacter + QStringLiteral(" fin"));

    const QString saved = path(QStringLiteral("con foto.rtf"));
    ModalScript saveAs({chooseFile(saved)});
    trigger("mnuFileSaveAs");

    // A fresh document is active, and Open loads the saved file from disk, so the picture checked
    // below comes from the RTF.
    m_main->openNewDocument();
    ModalScript open({chooseFile(saved)});
    trigger("mnuFileOpen");
    QCOMPARE(document()->windowTitle(), saved);
    QCOMPARE(text()->text(), QStringLiteral("Foto: ") + QChar::ObjectReplacementCharacter + QStringLiteral(" fin"));
    const QList<QImage> loaded = pictures(text()->document());
    QCOMPARE(loaded.size(), 1);
    // Size and a pixel colour together show that the image data, not just a placeholder, went
    // through the save and load.
    QCOMPARE(loaded.constFirst().size(), QSize(48, 32));
    QCOMPARE(loaded.constFirst().pixelColor(10, 10), QColor(200, 30, 30));
}

// Creates the application and runs each private slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_DocumentFiles)
#include "tst_documentfiles.moc"
