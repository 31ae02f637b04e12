#pragma once

#include "platform/RichTextBox.h"

#include <QObject>

#include <optional>

class DocumentHost;
class CommonDialog;
class frmDocument;
class QAction;
class QToolBar;
class QWidget;

// The main window's file commands on the active document: open, save, save
// as, print, the printer dialog and inserting a picture. All of them share
// the main window's one common dialog, whose settings carry over from one
// command to the next.
class DocumentFileCommands : public QObject
{
    Q_OBJECT

public:
    static constexpr auto DocumentFilter =
        "Archivos de texto formateado (*.rtf)|*.rtf|Archivos de texto (*.txt)|*.txt|Todos los archivos|*.*";
    static constexpr auto BitmapFilter = "bitmap (*.bmp)|*.bmp";
    static constexpr auto OpenTitle = "Abrir";
    static constexpr auto SaveTitle = "Opslaan";
    static constexpr auto SaveAsTitle = "Guardar como...";
    static constexpr auto PrintTitle = "Afdrukken";
    static constexpr auto PageTitle = "Pagina-instellingen";
    static constexpr auto MessageTitle = "Tarvelin";
    // Followed by the path of the file that could not be written.
    static constexpr auto SaveFailedMessage = "No se pudo guardar el documento en:\n";
    // Followed by the path of the file that could not be read.
    static constexpr auto OpenFailedMessage = "No se pudo abrir el documento:\n";

    // The buttons become children of toolbar; the window places them.
    DocumentFileCommands(DocumentHost *host, QToolBar *toolbar);

    QAction *newItem() const { return m_newItem; }
    QAction *openItem() const { return m_openItem; }
    QAction *saveItem() const { return m_saveItem; }
    QAction *saveAsItem() const { return m_saveAsItem; }
    QAction *pageSetupItem() const { return m_pageSetupItem; }
    QAction *printItem() const { return m_printItem; }
    QAction *insertImageItem() const { return m_insertImageItem; }
    QAction *newButton() const { return m_newButton; }
    QAction *openButton() const { return m_openButton; }
    QAction *saveButton() const { return m_saveButton; }
    QAction *printButton() const { return m_printButton; }

    void open();
    void save();
    void saveAs();
    void print();
    void pageSetup();
    void insertImage();

    // Files from this size on load in the background (see load()).
    static constexpr qint64 BackgroundLoadBytes = 1024 * 1024;

    // Loads path into document (RTF, or plain text as it is written) and
    // captions it with the path; says so to the user and returns false when
    // the file cannot be read. A large file loads in the background: this
    // returns true at once, and the caption, or the message, follows when
    // the load ends (never, when it is cancelled).
    static bool load(frmDocument *document, const QString &path, QWidget *messageParent);
    // The format "Guardar como..." writes to path: plain text for a ".txt"
    // name, RTF for ".rtf", otherwise the format the document is in now.
    static RichTextBox::FileFormat saveAsFormat(const QString &path, RichTextBox::FileFormat current);

    // A document asks to be saved when it is closed with changes; the window
    // that adds a child form passes it here, and documents are answered.
    void watchForSaveRequests(QWidget *form);

    // The save commands on one document; false when cancelled or failed.
    bool saveDocument(frmDocument *document);
    bool saveDocumentAs(frmDocument *document);

private:
    void createMenuItems();
    void createButtons(QToolBar *toolbar);
    CommonDialog *dialog() const;
    void saveBeforeClosing(frmDocument *document);
    // The name chosen in the save dialog, or nothing when it was cancelled.
    std::optional<QString> askForFileName(const char *title);
    static void loadInBackground(frmDocument *document, const QString &path, QWidget *messageParent);
    static void reportOpenFailed(const QString &path, const QString &reason, QWidget *messageParent);
    bool writeAs(frmDocument *document, const QString &path);
    bool write(frmDocument *document, const QString &path, RichTextBox::FileFormat format);

    DocumentHost *m_host;
    QAction *m_newItem;
    QAction *m_openItem;
    QAction *m_saveItem;
    QAction *m_saveAsItem;
    QAction *m_pageSetupItem;
    QAction *m_printItem;
    QAction *m_insertImageItem;
    QAction *m_newButton;
    QAction *m_openButton;
    QAction *m_saveButton;
    QAction *m_printButton;
};
