#pragma once

#include <QObject>

class CommonDialog;
class frmDocument;
class frmMain;

// The main window's file commands on the active document: open, save, save
// as, print, the printer dialog and inserting a picture. All of them share
// the main window's one common dialog, whose settings carry over from one
// command to the next. A document's caption is its file name; "Documento N"
// marks one that has no file yet.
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

    explicit DocumentFileCommands(frmMain *mainWindow);

    void open();
    void save();
    void saveAs();
    void print();
    void pageSetup();
    void insertImage();

    // Documents captioned like this have never been opened from or saved to a file.
    static bool isUnnamed(const QString &caption);

private:
    CommonDialog *dialog() const;
    void write(frmDocument *document, const QString &path);

    frmMain *m_main;
};
