#include "photos/ThumbsCommand.h"

#include "app/frmMain.h"
#include "photos/frmThumbs.h"

#include <QPointer>

namespace ThumbsCommand {

frmThumbs *show()
{
    static QPointer<frmThumbs> window;
    return MainForm->showSingle(window, [] {
        auto *form = new frmThumbs;
        MainForm->addChild(form);
        return form;
    });
}

} // namespace ThumbsCommand
