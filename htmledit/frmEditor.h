#pragma once

#include "platform/ChildMenuBar.h"
#include "platform/UnsavedChanges.h"

#include <QWidget>

class CommonDialog;
class QMenu;
class QPushButton;
class QStatusBar;
class RichTextBox;

// The HTML editor: HTML source as plain text, opened from and saved to
// files, previewed in the one preview browser. Its menus replace the main
// window's while it is the active child.
class frmEditor : public QWidget, public ChildMenuBar, public UnsavedChanges
{
    Q_OBJECT

public:
    static constexpr auto Caption = "Tarvelin :Editor HTML ";
    static constexpr auto Filter = "HTML Files (*.html)|*.html|HTM Files (*.htm)|*.htm";
    static constexpr auto PreviewFileName = "preview.html";

    explicit frmEditor(QWidget *parent = nullptr);

    static QString previewFilePath();

    QList<QMenu *> menuBarMenus() const override;
    // Changed since the template was put in, or a file opened or saved.
    bool isModified() const;
    bool maybeSave() override;

    RichTextBox *richTextBox() const { return m_richTextBox1; }

    void openFile();
    void saveFile();
    void preview();
    void copy();
    void cut();
    void paste();
    void closeWindow();

signals:
    // The page is written to path; whoever keeps the preview browser shows it there.
    void previewRequested(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption, int left, void (frmEditor::*command)());
    void createMenus();
    void createStatusBar();
    void showFailure(const QString &message, const QString &path, const QString &reason);
    bool save();
    bool saveTo(const QString &path);

    CommonDialog *m_commonDialog1;
    RichTextBox *m_richTextBox1;
    QStatusBar *m_sbStatusBar = nullptr;
    QList<QMenu *> m_menus;
    // How the lines of the file opened last ended; saving writes them back so.
    QString m_lineEnd;
    // The file opened or saved last, which the question on closing names.
    QString m_filePath;
};
