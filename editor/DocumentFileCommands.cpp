#include "editor/DocumentFileCommands.h"

#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/CommonDialog.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QDir>
#include <QMessageBox>

DocumentFileCommands::DocumentFileCommands(frmMain *mainWindow)
    : QObject(mainWindow)
    , m_main(mainWindow)
{
    const auto item = [mainWindow](const char *name) { return mainWindow->findChild<QAction *>(QLatin1String(name)); };
    connect(item("mnuFileOpen"), &QAction::triggered, this, &DocumentFileCommands::open);
    connect(item("mnuFileSave"), &QAction::triggered, this, &DocumentFileCommands::save);
    connect(item("mnuFileSaveAs"), &QAction::triggered, this, &DocumentFileCommands::saveAs);
    connect(item("mnuFilePrint"), &QAction::triggered, this, &DocumentFileCommands::print);
    connect(item("mnuFilePageSetup"), &QAction::triggered, this, &DocumentFileCommands::pageSetup);
    connect(item("mnuFileInsertfile"), &QAction::triggered, this, &DocumentFileCommands::insertImage);
}

CommonDialog *DocumentFileCommands::dialog() const
{
    return m_main->commonDialog();
}

bool DocumentFileCommands::isUnnamed(const QString &caption)
{
    return caption.left(8) == QLatin1String("Document");
}

void DocumentFileCommands::open()
{
    if (!m_main->activeChild())
        m_main->openNewDocument();
    dialog()->setDialogTitle(QString::fromUtf8(OpenTitle));
    dialog()->setFilter(QString::fromUtf8(DocumentFilter));
    if (!dialog()->showOpen())
        return;
    frmDocument *document = m_main->activeDocument();
    const QString path = dialog()->fileName();
    if (document && document->rtfText()->loadFile(path))
        document->setWindowTitle(path);
}

void DocumentFileCommands::save()
{
    frmDocument *document = m_main->activeDocument();
    if (!document)
        return;
    if (!isUnnamed(document->windowTitle())) {
        write(document, document->windowTitle());
        return;
    }
    dialog()->setDialogTitle(QString::fromUtf8(SaveTitle));
    dialog()->setFilter(QString::fromUtf8(DocumentFilter));
    if (!dialog()->showSave())
        return;
    // The caption stays "Documento N": the next save asks again.
    if ((document = m_main->activeDocument()))
        write(document, dialog()->fileName());
}

void DocumentFileCommands::saveAs()
{
    if (!m_main->activeChild())
        return;
    dialog()->setDialogTitle(QString::fromUtf8(SaveAsTitle));
    dialog()->setFilter(QString::fromUtf8(DocumentFilter));
    if (!dialog()->showSave())
        return;
    frmDocument *document = m_main->activeDocument();
    if (!document)
        return;
    const QString path = dialog()->fileName();
    document->setWindowTitle(path);
    write(document, path);
}

void DocumentFileCommands::write(frmDocument *document, const QString &path)
{
    if (document->rtfText()->saveFile(path))
        return;
    // Saving goes through a temporary file, so whatever was at path is still there.
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(MessageTitle),
                    QString::fromUtf8(SaveFailedMessage) + QDir::toNativeSeparators(path), QMessageBox::Ok, m_main);
    box.exec();
}

void DocumentFileCommands::print()
{
    if (!m_main->activeChild())
        return;
    frmDocument *document = m_main->activeDocument();
    int flags = CommonDialog::PrintReturnDC | CommonDialog::PrintNoPageNums;
    if (document && document->rtfText()->selLength() != 0)
        flags |= CommonDialog::PrintSelection;
    dialog()->setFlags(flags);
    dialog()->setDialogTitle(QString::fromUtf8(PrintTitle));
    if (!dialog()->showPrinter())
        return;
    // What is printed follows the document's selection, not the dialog's choice.
    if ((document = m_main->activeDocument()))
        document->rtfText()->selPrint(dialog()->printer());
}

void DocumentFileCommands::pageSetup()
{
    dialog()->setDialogTitle(QString::fromUtf8(PageTitle));
    dialog()->showPrinter();
}

void DocumentFileCommands::insertImage()
{
    if (!m_main->activeDocument())
        return;
    dialog()->setFilter(QString::fromUtf8(BitmapFilter));
    if (!dialog()->showOpen())
        return;
    if (frmDocument *document = m_main->activeDocument())
        document->rtfText()->insertPicture(dialog()->fileName());
}
