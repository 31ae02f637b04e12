#pragma once

#include <QList>

class QMenu;
class QWidget;

// The browser window's menu bar as a table: its menus, their items' names
// and captions, and which items run the toolbar command of a button. Kept
// apart so that the window's own file reads as its behaviour.
namespace BrowserMenus {

struct DispatchedItem
{
    const char *item;
    const char *key;
};

// Menu items that run the dispatcher exactly as their toolbar button does.
inline constexpr DispatchedItem DispatchedItems[] = {
    {"mnuGoBack", "tbrBack"},           {"mnuGoForward", "tbrForward"}, {"mnuGoStop", "tbrStop"},
    {"mnuFileSearch", "tbrSearch"},     {"mnuMailInbox", "tbrInbox"},   {"mnuMailOutbox", "tbrOutbox"},
    {"mnuMailContacts", "tbrContacts"},
};

// Makes the menus in menu-bar order. The menus and all their items are
// children of owner, where the window and its tests find them by name.
QList<QMenu *> create(QWidget *owner);

} // namespace BrowserMenus
