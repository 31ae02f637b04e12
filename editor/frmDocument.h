#pragma once

#include <QWidget>

class RichTextBox;

// One rich-text document inside the main window. Its caption is its name:
// "Documento N" until it is opened from or saved to a file.
class frmDocument : public QWidget
{
    Q_OBJECT

public:
    explicit frmDocument(QWidget *parent = nullptr);

    RichTextBox *rtfText() const { return m_rtfText; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutText();
    void showFormattingOnToolbar();

    RichTextBox *m_rtfText;
};
