#pragma once

class QAction;
class QIcon;
class QObject;
class QToolBar;

// Commands make their own actions and connect them where they make them.
// These give an action the name, caption, shortcut or tooltip by which users,
// screen readers and tests find it.
namespace CommandActions {

// A menu item: caption with its access key, an optional shortcut, and owner
// (the window it belongs to) as parent, so that it is found from there by name.
QAction *makeMenuItem(QObject *owner, const char *name, const char *caption, const char *shortcut = nullptr);

// A toolbar button that shows only its picture, a child of its toolbar, named
// by its key. The caller adds it to the toolbar in its place.
QAction *makeToolbarButton(QToolBar *toolbar, const char *key, const char *tooltip, const QIcon &icon);

} // namespace CommandActions
