/*
 * Maps a toolbar key to its command by a linear search of a fixed table of upper-case keys. The
 * key is upper-cased first, so tbrBack and TBRBACK both give Back, and an unknown key gives None.
 */
#include "browser/BrowserCommand.h"

#include <iterator>

namespace {

struct KeyCommand
{
    const char *upperKey;
    BrowserCommand command;
};

const KeyCommand Commands[] = {
    {"TBRBACK", BrowserCommand::Back},
    {"TBRFORWARD", BrowserCommand::Forward},
    {"TBRSTOP", BrowserCommand::Stop},
    {"TBRREFRESH", BrowserCommand::Refresh},
    {"TBRHOME", BrowserCommand::Home},
    {"TBRSEARCH", BrowserCommand::Search},
    {"TBRFAVORITESLIST", BrowserCommand::FavoritesList},
    {"TBRINBOX", BrowserCommand::Inbox},
    {"TBROUTBOX", BrowserCommand::Outbox},
    {"TBRCONTACTS", BrowserCommand::Contacts},
    {"TBRDISPLAYCURRHTMLDOC", BrowserCommand::DisplayCurrentHtml},
    {"TBRLISTLINKS", BrowserCommand::ListLinks},
    {"TBRDISPLAYLINKHTMLDOC", BrowserCommand::DisplayLinkHtml},
    {"TBRPRINTHTMLDOC", BrowserCommand::PrintHtml},
    {"TBRSAVEHTMLDOC", BrowserCommand::SaveHtml},
    {"TBRRESTOREWEBBROWSER", BrowserCommand::RestoreWebBrowser},
};

} // namespace

BrowserCommand browserCommandForKey(const QString &key)
{
    const QString upper = key.toUpper();
    for (const KeyCommand &entry : Commands) {
        // Each key appears once in the table, so the order of the entries does not change the
        // result.
        if (upper == QLatin1String(entry.upperKey))
            return entry.command;
    }
    return BrowserCommand::None;
}
