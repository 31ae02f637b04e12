#pragma once

#include "platform/UnsavedChanges.h"

#include <QWidget>

class RichTextBox;

// One rich-text document inside the main window. It knows the file it
// belongs to; its caption shows that file's path, or "Documento N" until it
// is opened from or saved to a file.
class frmDocument : public QWidget, public UnsavedChanges
{
    Q_OBJECT

public:
    explicit frmDocument(QWidget *parent = nullptr);

    RichTextBox *rtfText() const { return m_rtfText; }

    // Changed since it was created, opened or saved.
    bool isModified() const;
    // The file the document was opened from or saved to; empty when none.
    QString filePath() const { return m_filePath; }
    // Belongs to path from now on, and says so in the caption.
    void setFilePath(const QString &path);
    bool isUntitled() const { return m_filePath.isEmpty(); }
    // A new document nobody has typed in: no file, no change, no text, and
    // no file on its way in.
    bool isUntouched() const;
    bool maybeSave() override;

signals:
    // The user chose to save before closing; whoever saves documents saves
    // this one now (asking for a name when it has none).
    void saveRequested(frmDocument *document);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutText();

    RichTextBox *m_rtfText;
    QString m_filePath;
};
