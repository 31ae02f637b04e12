#pragma once

#include "browser/frmWebBrowser.h"

#include <QObject>
#include <QPointer>

class frmBrowser;
class frmEditor;
class frmMain;
class frmThumbs;
class QAction;

// Opens the main window's children other than documents: a new web browser
// at every request, and the one HTML editor, preview browser and photo
// explorer, each brought to the front with its state when it is already
// open. The single windows are kept here, as the accessory commands keep
// theirs, so that the windows themselves know nothing of the frame.
class ChildWindowCommands : public QObject
{
    Q_OBJECT

public:
    // The menu items are children of the main window, which places them.
    explicit ChildWindowCommands(frmMain *mainWindow);

    QAction *webBrowserItem() const { return m_webBrowserItem; }
    QAction *editorItem() const { return m_editorItem; }
    QAction *thumbsItem() const { return m_thumbsItem; }

    frmWebBrowser *openWebBrowser(frmWebBrowser::Start start = frmWebBrowser::Start::Home);
    frmEditor *showEditor();
    // Brings the preview browser forward, or opens it and sends it to its start.
    frmBrowser *showPreview();
    frmThumbs *showThumbs();
    // The photo explorer on the given folder instead of the one it showed last.
    frmThumbs *showThumbsFolder(const QString &folder);

private:
    // A page's request for a new window opens a new browser window.
    void openNewWindowsAsBrowsers(WebBrowserControl *view);
    void showPreviewOf(const QString &path);

    frmMain *m_main;
    QAction *m_webBrowserItem;
    QAction *m_editorItem;
    QAction *m_thumbsItem;
    QPointer<frmEditor> m_editor;
    QPointer<frmBrowser> m_preview;
    QPointer<frmThumbs> m_thumbs;
};
