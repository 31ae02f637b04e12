#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;
struct SearchEngine;

// The browser window's menu bar: its menus in menu-bar order and the items
// the window connects to its commands. Made from a table so that the
// window's own file reads as its behaviour; every menu and item is a child
// of the window, where screen readers and tests find it by name.
struct BrowserMenus
{
    static BrowserMenus create(QWidget *owner);

    QList<QMenu *> menus;
    QMenu *go = nullptr;
    QMenu *file = nullptr;
    QMenu *options = nullptr;
    QMenu *search = nullptr;
    QMenu *copy = nullptr;

    QAction *goBack = nullptr;
    QAction *goForward = nullptr;
    QAction *goStop = nullptr;
    QAction *goRefresh = nullptr;
    QAction *goHome = nullptr;
    QAction *goExit = nullptr;
    QAction *fileOpen = nullptr;
    QAction *fileChange = nullptr;
    QAction *fileSearch = nullptr;
    QAction *fileFavoritesList = nullptr;
    QList<QAction *> urlHistory;
    QAction *optionsToolbar = nullptr;
    // One item per entry of SearchEngines::all(), in its order.
    QList<QAction *> searchEngines;
    QAction *mailInbox = nullptr;
    QAction *mailOutbox = nullptr;
    QAction *mailContacts = nullptr;
    QAction *linksDisplayCurrentHtml = nullptr;
    QAction *linksListLinks = nullptr;
    QAction *linksDisplayLinkHtml = nullptr;
    QAction *linksPrintHtml = nullptr;
    QAction *linksSaveHtml = nullptr;
    QAction *linksRestoreWebBrowser = nullptr;
};
