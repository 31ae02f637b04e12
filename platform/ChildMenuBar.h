#pragma once

#include <QList>

class QMenu;

// A child form with a menu bar of its own. While it is the active child its
// menus take the place of the main window's; the menus stay children of the
// form.
class ChildMenuBar
{
public:
    virtual ~ChildMenuBar() = default;
    virtual QList<QMenu *> menuBarMenus() const = 0;
};
