#include "editor/DocumentHost.h"

#include "editor/frmDocument.h"

#include <QMdiArea>
#include <QMdiSubWindow>

DocumentHost::DocumentHost(QWidget *window, QMdiArea *area, CommonDialog *dialog)
    : QObject(window)
    , m_window(window)
    , m_area(area)
    , m_dialog(dialog)
{
    connect(area, &QMdiArea::subWindowActivated, this, &DocumentHost::noteActiveChild);
}

QWidget *DocumentHost::activeChild() const
{
    QMdiSubWindow *sub = m_area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

frmDocument *DocumentHost::activeDocument() const
{
    return qobject_cast<frmDocument *>(activeChild());
}

void DocumentHost::requestNewDocument()
{
    emit newDocumentRequested();
}

void DocumentHost::noteActiveChild()
{
    // The area also reports passing moments with no active child (the window
    // losing focus, say); only a change of the current document counts.
    frmDocument *document = activeDocument();
    if (document == m_activeDocument)
        return;
    m_activeDocument = document;
    emit activeDocumentChanged(document);
}
