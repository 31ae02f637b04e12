#pragma once

#include "platform/UnsavedChanges.h"

#include <QWidget>

class RichTextBox;

// One rich-text document inside the main window. Its caption is its name:
// "Documento N" until it is opened from or saved to a file.
class frmDocument : public QWidget, public UnsavedChanges
{
    Q_OBJECT

public:
    explicit frmDocument(QWidget *parent = nullptr);

    RichTextBox *rtfText() const { return m_rtfText; }

    // Changed since it was created, opened or saved.
    bool isModified() const;
    // A new document nobody has typed in: no file, no change, no text.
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
};
