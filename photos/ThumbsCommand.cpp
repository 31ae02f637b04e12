#include "photos/ThumbsCommand.h"

#include "app/frmMain.h"
#include "photos/frmThumbs.h"

#include <QPointer>

namespace ThumbsCommand {

namespace {

QPointer<frmThumbs> window;

} // namespace

frmThumbs *show()
{
    return MainForm->showSingle(window, [] {
        auto *form = new frmThumbs;
        MainForm->addChild(form);
        return form;
    });
}

frmThumbs *showFolder(const QString &folder)
{
    // A new explorer starts on the remembered folder once it is first
    // activated; an open one changes at once.
    ThumbsPresenter::rememberFolder(folder);
    const bool wasOpen = window;
    frmThumbs *form = show();
    if (wasOpen)
        form->presenter().openFolder(folder);
    return form;
}

} // namespace ThumbsCommand
