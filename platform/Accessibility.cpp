/*
 * Names each toolbar button that shows no text but has a tooltip by that tooltip, and leaves other
 * buttons alone.
 */
#include "platform/Accessibility.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace Accessibility {

void nameToolbarButtons(QToolBar *toolbar)
{
    for (QAction *action : toolbar->actions()) {
        QWidget *button = toolbar->widgetForAction(action);
        if (button && action->text().isEmpty() && !action->toolTip().isEmpty())
            button->setAccessibleName(action->toolTip());
    }
}

} // namespace Accessibility
