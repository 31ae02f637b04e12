#include "app/ChildWindowCommands.h"

#include "app/frmMain.h"
#include "htmledit/frmBrowser.h"
#include "htmledit/frmEditor.h"
#include "photos/frmThumbs.h"
#include "platform/CommandActions.h"
#include "platform/PlacementBounds.h"
#include "platform/Units.h"
#include "platform/WebBrowserControl.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Places of the children that are not maximized, in twips.
const QRect BrowserPlace(3060, 3630, 11880, 6315);
const QRect EditorPlace(165, 480, 6930, 6765);
const QRect PreviewPlace(3060, 3345, 6540, 5130);

// A child added while the active one is maximized comes maximized; a new
// geometry then would leave it flagged maximized at its normal size.
void placeUnlessMaximized(QMdiSubWindow *sub, const QRect &twips)
{
    if (!sub->isMaximized())
        sub->setGeometry(Units::rectToPixels(twips.x(), twips.y(), twips.width(), twips.height()));
}

// Where a child opened maximized returns to when the user restores it: its
// design place, moved into the client area where it would reach outside.
// A maximized child keeps that place to itself, so it is restored for the
// moment it takes, before anything is drawn.
void placeForRestoring(QMdiSubWindow *sub, const QRect &twips)
{
    const QRect design = Units::rectToPixels(twips.x(), twips.y(), twips.width(), twips.height());
    sub->showNormal();
    sub->setGeometry(PlacementBounds::inside(design, sub->mdiArea()->viewport()->rect()));
    sub->showMaximized();
}

} // namespace

ChildWindowCommands::ChildWindowCommands(frmMain *mainWindow)
    : QObject(mainWindow)
    , m_main(mainWindow)
{
    using CommandActions::makeMenuItem;
    m_webBrowserItem = makeMenuItem(mainWindow, "mnuExtraWebBrowser", "&Navegador de Internet");
    connect(m_webBrowserItem, &QAction::triggered, this, [this] { openWebBrowser(); });
    m_editorItem = makeMenuItem(mainWindow, "mnuExtraEditor", "E&ditor HTML");
    connect(m_editorItem, &QAction::triggered, this, &ChildWindowCommands::showEditor);
    m_thumbsItem = makeMenuItem(mainWindow, "mnuExtraThumbs", "&FotoExplorador");
    connect(m_thumbsItem, &QAction::triggered, this, &ChildWindowCommands::showThumbs);
}

frmWebBrowser *ChildWindowCommands::openWebBrowser(frmWebBrowser::Start start)
{
    auto *browser = new frmWebBrowser;
    openNewWindowsAsBrowsers(browser->ctlWebBrowser());
    QMdiSubWindow *sub = m_main->addChild(browser);
    sub->setWindowIcon(browser->windowIcon());
    placeForRestoring(sub, BrowserPlace);
    browser->load(start);
    return browser;
}

frmEditor *ChildWindowCommands::showEditor()
{
    return m_main->showSingle(m_editor, [this] {
        auto *editor = new frmEditor;
        connect(editor, &frmEditor::previewRequested, this, &ChildWindowCommands::showPreviewOf);
        placeUnlessMaximized(m_main->addChild(editor), EditorPlace);
        return editor;
    });
}

frmBrowser *ChildWindowCommands::showPreview()
{
    return m_main->showSingle(m_preview, [this] {
        auto *preview = new frmBrowser;
        openNewWindowsAsBrowsers(preview->brwWebBrowser());
        placeUnlessMaximized(m_main->addChild(preview), PreviewPlace);
        preview->load();
        return preview;
    });
}

void ChildWindowCommands::showPreviewOf(const QString &path)
{
    showPreview()->brwWebBrowser()->navigate(path);
}

frmThumbs *ChildWindowCommands::showThumbs()
{
    return m_main->showSingle(m_thumbs, [this] {
        auto *thumbs = new frmThumbs;
        m_main->addChild(thumbs);
        return thumbs;
    });
}

frmThumbs *ChildWindowCommands::showThumbsFolder(const QString &folder)
{
    frmThumbs *thumbs = showThumbs();
    thumbs->showFolder(folder);
    return thumbs;
}

void ChildWindowCommands::openNewWindowsAsBrowsers(WebBrowserControl *view)
{
    view->setWindowOpener([this] { return openWebBrowser(frmWebBrowser::Start::Blank)->ctlWebBrowser(); });
}
