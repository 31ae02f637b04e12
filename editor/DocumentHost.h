#pragma once

class CommonDialog;
class frmDocument;
class QAction;
class QComboBox;
class QString;
class QToolBar;
class QWidget;

// What the document commands need of the window that holds the documents.
// The main window provides it; the commands never know the main window's
// class, so the editor depends on nothing above it.
class DocumentHost
{
public:
    // The window that owns the commands and parents their dialogs.
    virtual QWidget *hostWindow() = 0;
    // A menu item of the window by its name; a name that is not there is a
    // programming error and stops the program.
    virtual QAction *menuItem(const QString &name) const = 0;
    virtual QToolBar *formattingToolBar() const = 0;
    virtual QComboBox *fontList() const = 0;
    virtual QComboBox *sizeList() const = 0;
    virtual CommonDialog *commonDialog() const = 0;

    // The form of the active child, or nullptr when no child is open.
    virtual QWidget *activeChild() const = 0;
    // The active child when it is a document.
    virtual frmDocument *activeDocument() const = 0;
    virtual void openNewDocument() = 0;

protected:
    ~DocumentHost() = default;
};
