/*
 * Carries out the main window's file commands on the active document. Menu items call the slots,
 * the four toolbar buttons only trigger their items, and the new item goes straight to the host's
 * request for a document. Each command drives the host's one common dialog and sets only the
 * title, filter or flags it needs, so the rest carry over. Loading chooses by file size between
 * loading at once and loading in the background. Every save path ends in write(), which picks
 * plain text or RTF and reports failures other than cancellation.
 */
#include "editor/DocumentFileCommands.h"

#include "editor/DocumentHost.h"
#include "editor/ToolbarImage.h"
#include "editor/frmDocument.h"
#include "platform/CommandActions.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QMessageBox>

// Owned by the main window; the menu items are made before the buttons that trigger them.
DocumentFileCommands::DocumentFileCommands(DocumentHost *host, QToolBar *toolbar)
    : QObject(host->window())
    , m_host(host)
{
    createMenuItems();
    createButtons(toolbar);
}

void DocumentFileCommands::createMenuItems()
{
    using CommandActions::makeMenuItem;
    QWidget *window = m_host->window();
    m_newItem = makeMenuItem(window, "mnuFileNew", "&Nuevo", "Ctrl+N");
    // New has no slot here: the window answers the host's request.
    connect(m_newItem, &QAction::triggered, m_host, &DocumentHost::requestNewDocument);
    m_openItem = makeMenuItem(window, "mnuFileOpen", "&Abrir...", "Ctrl+A");
    connect(m_openItem, &QAction::triggered, this, &DocumentFileCommands::open);
    m_saveItem = makeMenuItem(window, "mnuFileSave", "&Guardar", "Ctrl+G");
    connect(m_saveItem, &QAction::triggered, this, &DocumentFileCommands::save);
    m_saveAsItem = makeMenuItem(window, "mnuFileSaveAs", "Guardar &como...", "Ctrl+C");
    connect(m_saveAsItem, &QAction::triggered, this, &DocumentFileCommands::saveAs);
    m_pageSetupItem = makeMenuItem(window, "mnuFilePageSetup", "Imprimir Pá&gina");
    connect(m_pageSetupItem, &QAction::triggered, this, &DocumentFileCommands::pageSetup);
    m_printItem = makeMenuItem(window, "mnuFilePrint", "&Imprimir");
    connect(m_printItem, &QAction::triggered, this, &DocumentFileCommands::print);
    m_insertImageItem = makeMenuItem(window, "mnuFileInsertfile", "I&nsertar Imágen");
    connect(m_insertImageItem, &QAction::triggered, this, &DocumentFileCommands::insertImage);
}

void DocumentFileCommands::createButtons(QToolBar *toolbar)
{
    // A button runs its menu item, so both count as the one command.
    using CommandActions::makeToolbarButton;
    m_newButton = makeToolbarButton(toolbar, "Nieuw", "Nuevo", toolbarImage("New"));
    connect(m_newButton, &QAction::triggered, m_newItem, &QAction::trigger);
    m_openButton = makeToolbarButton(toolbar, "Openen", "Abrir", toolbarImage("Open"));
    connect(m_openButton, &QAction::triggered, m_openItem, &QAction::trigger);
    m_saveButton = makeToolbarButton(toolbar, "Opslaan", "Guardar", toolbarImage("Save"));
    connect(m_saveButton, &QAction::triggered, m_saveItem, &QAction::trigger);
    m_printButton = makeToolbarButton(toolbar, "Afdrukken", "Imprimir", toolbarImage("Print"));
    connect(m_printButton, &QAction::triggered, m_printItem, &QAction::trigger);
}

CommonDialog *DocumentFileCommands::dialog() const
{
    return m_host->commonDialog();
}

void DocumentFileCommands::watchForSaveRequests(QWidget *form)
{
    // Forms that are not documents are left alone.
    if (auto *document = qobject_cast<frmDocument *>(form))
        connect(document, &frmDocument::saveRequested, this, &DocumentFileCommands::saveBeforeClosing);
}

bool DocumentFileCommands::load(frmDocument *document, const QString &path, QWidget *messageParent)
{
    // Files of 1,048,576 bytes and up go to the background, and one of 1,048,575 bytes loads at
    // once. A missing file measures 0 here, so it takes the direct path and its failure is
    // reported straight away.
    if (QFileInfo(path).size() >= BackgroundLoadBytes) {
        loadInBackground(document, path, messageParent);
        return true;
    }
    // The caption changes only after a load that succeeded.
    if (document->rtfText()->loadFile(path)) {
        document->setFilePath(path);
        return true;
    }
    reportOpenFailed(path, document->rtfText()->fileError(), messageParent);
    return false;
}

void DocumentFileCommands::loadInBackground(frmDocument *document, const QString &path, QWidget *messageParent)
{
    RichTextBox *text = document->rtfText();
    text->startLoadingFile(path);
    // Connected after the start, which ends a load on its way: each load
    // gets its own answer.
    connect(
        text, &RichTextBox::loadEnded, document,
        [document, path, parent = QPointer<QWidget>(messageParent)](RichTextBox::LoadOutcome outcome) {
            // The document is the connection's context, so the answer is dropped if the document
            // goes first, and the single-shot connection ends after the first loadEnded. A
            // cancelled outcome matches neither branch. A message parent deleted meanwhile becomes
            // nullptr through the QPointer, and the box then has no parent.
            if (outcome == RichTextBox::LoadOutcome::Loaded)
                document->setFilePath(path);
            else if (outcome == RichTextBox::LoadOutcome::Failed)
                reportOpenFailed(path, document->rtfText()->fileError(), parent);
        },
        Qt::SingleShotConnection);
}

void DocumentFileCommands::reportOpenFailed(const QString &path, const QString &reason, QWidget *messageParent)
{
    // Shows the path with the platform's separators and the reason on a line of its own.
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(MessageTitle),
                    QString::fromUtf8(OpenFailedMessage) + QDir::toNativeSeparators(path) + u'\n' + reason,
                    QMessageBox::Ok, messageParent);
    box.exec();
}

RichTextBox::FileFormat DocumentFileCommands::saveAsFormat(const QString &path, RichTextBox::FileFormat current)
{
    // QFileInfo::suffix takes only the part after the last dot: "Notes.TXT" gives TextFormat,
    // "book.tar.rtf" gives RtfFormat, and "draft" or "a.doc" keep current.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return RichTextBox::TextFormat;
    if (suffix.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0)
        return RichTextBox::RtfFormat;
    return current;
}

void DocumentFileCommands::saveBeforeClosing(frmDocument *document)
{
    // A document without a file gets its name now, as "Guardar como..." gives it.
    if (document->isUntitled())
        saveDocumentAs(document);
    else
        saveDocument(document);
}

void DocumentFileCommands::open()
{
    // With no child open, a document is requested first so that there can be one to load into.
    if (!m_host->activeChild())
        m_host->requestNewDocument();
    // The file replaces the active document's text.
    if (frmDocument *document = m_host->activeDocument(); document && !document->maybeSave())
        return;
    // Reached only when maybeSave agreed or the active child is not a document; the title and
    // filter are set every time because the dialog is shared.
    dialog()->setDialogTitle(QString::fromUtf8(OpenTitle));
    dialog()->setFilter(QString::fromUtf8(DocumentFilter));
    if (!dialog()->showOpen())
        return;
    // Looked up again after the modal dialog, since the document may have closed or another child
    // become active meanwhile; without a document, nothing loads.
    if (frmDocument *document = m_host->activeDocument())
        load(document, dialog()->fileName(), m_host->window());
}

void DocumentFileCommands::save()
{
    // A save on its way already writes the document; it shows its progress.
    if (frmDocument *document = m_host->activeDocument(); document && !document->rtfText()->isSaving())
        saveDocument(document);
}

bool DocumentFileCommands::saveDocument(frmDocument *document)
{
    // The QPointer notices the document closing while the modal save dialog is open; the document
    // is then not written and false comes back.
    const QPointer<frmDocument> target(document);
    // A document with a file is written in the format it is in now, with no dialog.
    if (!document->isUntitled())
        return write(document, document->filePath(), document->rtfText()->fileFormat());
    const std::optional<QString> path = askForFileName(SaveTitle);
    if (!path || !target)
        return false;
    // The caption stays "Documento N": the next save asks again.
    return write(target, *path, saveAsFormat(*path, target->rtfText()->fileFormat()));
}

void DocumentFileCommands::saveAs()
{
    // With no child at all there is nothing to ask about.
    if (!m_host->activeChild())
        return;
    // The dialog shows whatever the active child is; only a document is written.
    const std::optional<QString> path = askForFileName(SaveAsTitle);
    // Fetched after the dialog, so a document closed meanwhile is not written.
    if (frmDocument *document = m_host->activeDocument(); path && document)
        writeAs(document, *path);
}

bool DocumentFileCommands::saveDocumentAs(frmDocument *document)
{
    const QPointer<frmDocument> target(document);
    const std::optional<QString> path = askForFileName(SaveAsTitle);
    // Short-circuits: writeAs runs only when a name was chosen and the document is still open.
    return path && target && writeAs(target, *path);
}

std::optional<QString> DocumentFileCommands::askForFileName(const char *title)
{
    dialog()->setDialogTitle(QString::fromUtf8(title));
    dialog()->setFilter(QString::fromUtf8(DocumentFilter));
    // Adds the overwrite prompt to whatever flags the last command left; the title and filter are
    // set again on each call.
    dialog()->setFlags(dialog()->flags() | CommonDialog::FileOverwritePrompt);
    if (!dialog()->showSave())
        return std::nullopt;
    return dialog()->fileName();
}

bool DocumentFileCommands::writeAs(frmDocument *document, const QString &path)
{
    // A failed save leaves the document named as it was.
    if (!write(document, path, saveAsFormat(path, document->rtfText()->fileFormat())))
        return false;
    document->setFilePath(path);
    return true;
}

bool DocumentFileCommands::write(frmDocument *document, const QString &path, RichTextBox::FileFormat format)
{
    RichTextBox *text = document->rtfText();
    // The plain-text format goes through savePlainText, and every other format goes through
    // saveFile.
    if (format == RichTextBox::TextFormat ? text->savePlainText(path) : text->saveFile(path))
        return true;
    // The user stopped it, and knows.
    if (text->lastSaveOutcome() == RichTextBox::SaveOutcome::Cancelled)
        return false;
    // Saving goes through a temporary file, so whatever was at path is still there.
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(MessageTitle),
                    QString::fromUtf8(SaveFailedMessage) + QDir::toNativeSeparators(path) + u'\n' + text->fileError(),
                    QMessageBox::Ok, m_host->window());
    box.exec();
    return false;
}

void DocumentFileCommands::print()
{
    if (!m_host->activeChild())
        return;
    frmDocument *document = m_host->activeDocument();
    // Replaces all earlier flags, the save dialog's overwrite prompt among them.
    int flags = CommonDialog::PrintReturnDC | CommonDialog::PrintNoPageNums;
    // The selection choice is offered only when something is selected.
    if (document && document->rtfText()->selLength() != 0)
        flags |= CommonDialog::PrintSelection;
    dialog()->setFlags(flags);
    dialog()->setDialogTitle(QString::fromUtf8(PrintTitle));
    // The dialog starts from the document's own paper and margins.
    if (document)
        dialog()->setPrinterPageLayout(document->rtfText()->pageSetup().pageLayout());
    // Cancelling the printer dialog prints nothing.
    if (!dialog()->showPrinter())
        return;
    // What is printed follows the document's selection, not the dialog's choice.
    if ((document = m_host->activeDocument()))
        document->rtfText()->selPrint(dialog()->printer());
}

void DocumentFileCommands::pageSetup()
{
    dialog()->setDialogTitle(QString::fromUtf8(PageTitle));
    // Only the title is set, so the flags and page layout are what the last command left, and the
    // dialog's answer is not used here.
    dialog()->showPrinter();
}

void DocumentFileCommands::insertImage()
{
    // Checked before the dialog, so no file is chosen when the active child is not a document.
    if (!m_host->activeDocument())
        return;
    // Only the filter is set, and the title stays as the last command left it.
    dialog()->setFilter(QString::fromUtf8(BitmapFilter));
    if (!dialog()->showOpen())
        return;
    // Fetched again after the modal dialog, as in open().
    if (frmDocument *document = m_host->activeDocument())
        document->rtfText()->insertPicture(dialog()->fileName());
}
