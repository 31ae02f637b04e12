/*
 * Builds named QActions: a menu item with caption and optional shortcut under its owner, or a
 * text-less toolbar button.
 */
#include "platform/CommandActions.h"

#include <QAction>
#include <QToolBar>

namespace CommandActions {

QAction *makeMenuItem(QObject *owner, const char *name, const char *caption, const char *shortcut)
{
    auto *item = new QAction(QString::fromUtf8(caption), owner);
    item->setObjectName(QLatin1String(name));
    if (shortcut)
        item->setShortcut(QKeySequence(QLatin1String(shortcut)));
    return item;
}

QAction *makeToolbarButton(QToolBar *toolbar, const char *key, const char *tooltip, const QIcon &icon)
{
    // Empty text so that only the icon shows; Accessibility later names the button from the
    // tooltip.
    auto *button = new QAction(icon, QString(), toolbar);
    button->setObjectName(QLatin1String(key));
    button->setToolTip(QString::fromUtf8(tooltip));
    return button;
}

} // namespace CommandActions
