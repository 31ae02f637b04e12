/*
 * An HTML source editor: a plain-text box, four buttons and File and Edit menus that call the same
 * commands, and a status bar. openFile() reads through HtmlSourceFile and keeps the file's path
 * and line end. Saving from the button or menu always asks for a name, while maybeSave() writes
 * back to the kept path without asking. preview() writes the text to a fixed file beside the
 * program and emits previewRequested for whoever shows it. The menus are not put in any bar here;
 * menuBarMenus() hands them to the window that hosts the editor.
 */
#include "htmledit/frmEditor.h"

#include "htmledit/HtmlSourceFile.h"
#include "platform/AppPaths.h"
#include "platform/CommonDialog.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"
#include "platform/SaveQuestion.h"
#include "platform/StatusBarPanels.h"
#include "platform/Units.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace {

constexpr auto ApplicationTitle = "Tarvelin";
constexpr int StatusBarHeight = 270;

} // namespace

frmEditor::frmEditor(QWidget *parent)
    : QWidget(parent)
    , m_commonDialog1(new CommonDialog(this))
    , m_richTextBox1(new RichTextBox(this))
    , m_lineEnd(QLatin1String(HtmlSourceFile::CrLf))
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(QLatin1String(Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    Forms::resizeTwips(this, 6930, 6765);

    m_commonDialog1->setObjectName(QStringLiteral("CommonDialog1"));

    m_richTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    // Pasted or dropped text arrives without formatting.
    m_richTextBox1->setAcceptRichText(false);
    m_richTextBox1->moveTwips(0, 720, 6975, 5775);

    // The buttons sit 1200 twips apart, each 1215 wide.
    addButton("Command4", QStringLiteral("Ab&rir"), 0, &frmEditor::openFile);
    addButton("Command3", QStringLiteral("G&uardar"), 1200, &frmEditor::saveFile);
    addButton("Command2", QStringLiteral("&Vista"), 2400, &frmEditor::preview);
    addButton("Command1", QStringLiteral("C&errar"), 3600, &frmEditor::closeWindow);

    createStatusBar();
    createMenus();

    m_richTextBox1->setText(HtmlSourceFile::templateText());
    // Clearing the flag after setText() keeps the template from counting as a change.
    m_richTextBox1->document()->setModified(false);
    setFocusProxy(m_richTextBox1);
}

QString frmEditor::previewFilePath()
{
    return AppPaths::besideProgram(QLatin1String(PreviewFileName));
}

QList<QMenu *> frmEditor::menuBarMenus() const
{
    return m_menus;
}

QPushButton *frmEditor::addButton(const char *name, const QString &caption, int left, void (frmEditor::*command)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Every button shares the same top, width and height; only the left edge differs.
    Forms::place(button, left, 240, 1215, 375);
    connect(button, &QPushButton::clicked, this, command);
    return button;
}

void frmEditor::createMenus()
{
    const auto addItem = [this](QMenu *menu, const char *name, const QString &caption, void (frmEditor::*command)()) {
        QAction *item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, command);
    };

    auto *file = new QMenu(QStringLiteral("&Archivo"), this);
    file->setObjectName(QStringLiteral("file"));
    addItem(file, "open", QStringLiteral("A&brir"), &frmEditor::openFile);
    addItem(file, "save", QStringLiteral("&Guardar"), &frmEditor::saveFile);
    file->addSeparator()->setObjectName(QStringLiteral("menu"));
    addItem(file, "exit", QStringLiteral("&Salir"), &frmEditor::closeWindow);

    auto *edit = new QMenu(QStringLiteral("&Edición"), this);
    edit->setObjectName(QStringLiteral("Edit"));
    addItem(edit, "Copy", QStringLiteral("&Copiar"), &frmEditor::copy);
    addItem(edit, "Cut", QStringLiteral("C&ortar"), &frmEditor::cut);
    addItem(edit, "Paste", QStringLiteral("&Pegar"), &frmEditor::paste);

    // Kept so that menuBarMenus() can hand them out later.
    m_menus = {file, edit};
}

void frmEditor::createStatusBar()
{
    m_sbStatusBar = new QStatusBar(this);
    m_sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    m_sbStatusBar->setSizeGripEnabled(false);
    Forms::setFont(m_sbStatusBar, QStringLiteral("Comic Sans MS"), 8.25);
    StatusBarPanels::add(m_sbStatusBar, StatusBarPanels::Kind::Text, 2540, QStringLiteral("Status"));
    StatusBarPanels::add(m_sbStatusBar, StatusBarPanels::Kind::Date, 2540);
    StatusBarPanels::add(m_sbStatusBar, StatusBarPanels::Kind::Time, 2540);
}

void frmEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bar lies along the bottom edge; every other control keeps its place.
    const int height = Units::toPixels(StatusBarHeight);
    // The bar is moved on every resize, because its place depends on the height. It starts at 6495
    // twips, exactly where the text box ends, and raise() keeps it drawn above the text box when
    // the window is made shorter.
    m_sbStatusBar->setGeometry(0, this->height() - height, width(), height);
    m_sbStatusBar->raise();
}

void frmEditor::openFile()
{
    m_commonDialog1->setFilter(QLatin1String(Filter));
    m_commonDialog1->showOpen();
    const QString path = m_commonDialog1->fileName();
    // A cancelled dialog gives an empty name and leaves everything as it was.
    if (path.isEmpty())
        return;
    const HtmlSourceFile::ReadResult result = HtmlSourceFile::read(path);
    if (!result.error.isEmpty()) {
        showFailure(QStringLiteral("No se pudo abrir el archivo:"), path, result.error);
        return;
    }
    // An empty file changes nothing and shows no message.
    if (!result.content)
        return;
    m_richTextBox1->setText(result.content->text);
    m_richTextBox1->document()->setModified(false);
    // The line end is kept so that saving writes the file's own line end.
    m_lineEnd = result.content->lineEnd;
    m_filePath = path;
}

void frmEditor::saveFile()
{
    save();
}

bool frmEditor::save()
{
    m_commonDialog1->setFilter(QLatin1String(Filter));
    // The overwrite prompt is added to the dialog's flags without dropping the others.
    m_commonDialog1->setFlags(m_commonDialog1->flags() | CommonDialog::FileOverwritePrompt);
    m_commonDialog1->showSave();
    const QString path = m_commonDialog1->fileName();
    // The name is checked first, so saveTo() runs only when a name was chosen.
    return !path.isEmpty() && saveTo(path);
}

bool frmEditor::saveTo(const QString &path)
{
    const QString error = HtmlSourceFile::write(path, HtmlSourceFile::format(m_richTextBox1->text(), m_lineEnd));
    if (!error.isEmpty()) {
        showFailure(QStringLiteral("No se pudo guardar el archivo:"), path, error);
        return false;
    }
    // The modified flag and the path change only after the write succeeds, so a failed save leaves
    // the work marked unsaved.
    m_richTextBox1->document()->setModified(false);
    m_filePath = path;
    return true;
}

bool frmEditor::isModified() const
{
    return m_richTextBox1->document()->isModified();
}

bool frmEditor::maybeSave()
{
    // Work that came from a file, or went to one, goes back there; new work asks for a name.
    if (m_filePath.isEmpty())
        return SaveQuestion::allowsClosing(this, windowTitle(), isModified(), [this] { return save(); });
    // The question names the file, and the answer saves straight to it with no dialog.
    return SaveQuestion::allowsClosing(this, QFileInfo(m_filePath).fileName(), isModified(),
                                       [this] { return saveTo(m_filePath); });
}

void frmEditor::closeEvent(QCloseEvent *event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void frmEditor::preview()
{
    const QString path = previewFilePath();
    const QString error =
        HtmlSourceFile::write(path, HtmlSourceFile::formatForBrowser(m_richTextBox1->text(), m_lineEnd));
    if (!error.isEmpty()) {
        showFailure(QStringLiteral("No se pudo escribir la vista previa:"), path, error);
        return;
    }
    // The signal is sent only after the preview file was written.
    emit previewRequested(path);
}

void frmEditor::copy()
{
    QApplication::clipboard()->setText(m_richTextBox1->selText());
}

void frmEditor::cut()
{
    QClipboard *clipboard = QApplication::clipboard();
    // The clipboard is emptied first, so nothing from before remains with the new text.
    clipboard->clear();
    clipboard->setText(m_richTextBox1->selText());
    // The selection is deleted only after it has been put on the clipboard.
    m_richTextBox1->setSelText(QString());
}

void frmEditor::paste()
{
    // The source takes plain text only; a clipboard without any leaves the text alone.
    m_richTextBox1->paste();
}

void frmEditor::closeWindow()
{
    // Inside an MDI window, the frame is closed rather than just this widget.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmEditor::showFailure(const QString &message, const QString &path, const QString &reason)
{
    // The message box has three lines: the message, the path with the system's separators, and the
    // reason.
    QMessageBox box(QMessageBox::NoIcon, QLatin1String(ApplicationTitle),
                    message + u'\n' + QDir::toNativeSeparators(path) + u'\n' + reason, QMessageBox::Ok, this);
    box.exec();
}
