#pragma once

#include <QObject>
#include <QPointer>

class CommonDialog;
class frmDocument;
class QMdiArea;
class QWidget;

// The documents of a window's MDI area as the document commands see them:
// the active one and word when it changes, the window that parents their
// dialogs and the one common dialog they share. The window that holds the
// documents makes it, so the editor knows nothing of that window's class.
class DocumentHost : public QObject
{
    Q_OBJECT

public:
    DocumentHost(QWidget *window, QMdiArea *area, CommonDialog *dialog);

    QWidget *window() const { return m_window; }
    CommonDialog *commonDialog() const { return m_dialog; }
    // The form of the active child (the last active one while the window is
    // inactive), or nullptr when no child is open.
    QWidget *activeChild() const;
    // The active child when it is a document.
    frmDocument *activeDocument() const;
    // A command needs a document where there is none; the window adds one.
    void requestNewDocument();

signals:
    // Another document became active, or a child that is no document (nullptr).
    void activeDocumentChanged(frmDocument *document);
    void newDocumentRequested();

private:
    void noteActiveChild();

    QWidget *m_window;
    QMdiArea *m_area;
    CommonDialog *m_dialog;
    QPointer<frmDocument> m_activeDocument;
};
