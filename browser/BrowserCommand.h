#pragma once

#include <QString>

// What the browser window's toolbar keys ask for. Keys are matched without
// regard to letter case; keys of buttons without a command give None.
enum class BrowserCommand {
    None,
    Back,
    Forward,
    Stop,
    Refresh,
    Home,
    Search,
    FavoritesList,
    Inbox,
    Outbox,
    Contacts,
    DisplayCurrentHtml,
    ListLinks,
    DisplayLinkHtml,
    PrintHtml,
    SaveHtml,
    RestoreWebBrowser,
};

BrowserCommand browserCommandForKey(const QString &key);
