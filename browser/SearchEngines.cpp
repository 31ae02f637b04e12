/*
 * Holds the fixed table of search-engine menu entries and builds the address each one opens. The
 * table is a function-local static built on first use and never changed. Pointers and references
 * into it, such as those byItemName returns, stay valid for the rest of the run.
 */
#include "browser/SearchEngines.h"

namespace {

const char AskWeb[] = "Escriba que quiere buscar en la Web.";
const char AskWhatWeb[] = "Escriba lo que quiere buscar en la Web.";
const char AskSearch[] = "Escriba lo que busca en la Web.";

} // namespace

// The words go in only for an entry with a prompt. For example, a before part ending in "?p=", the
// words "cats" and an empty after part give "...?p=cats".
QString SearchEngine::address(const QString &words) const
{
    return QString::fromUtf8(addressBefore) + (prompt ? words : QString()) + QString::fromUtf8(addressAfter);
}

namespace SearchEngines {

const std::vector<SearchEngine> &all()
{
    // frmWebBrowser::connectMenus pairs the entry at each index with the search menu item at the
    // same index, so the order here must match that menu.
    static const std::vector<SearchEngine> engines = {
        {"mnuSearchAltavista", "Altavista", AskWeb,
         "http://www.altavista.com/cgi-bin/query?pg=q&what=web&fmt=.&q=", ""},
        {"mnuSearchAsta", "Astalavista", AskWhatWeb,
         "http://www.astalavista.com/cgi-bin/robot/robot/?srch=", "&project=robot&gfx=robot"},
        {"mnuSearchDogpile", "Dogpile", AskWhatWeb, "http://www.dogpile.com/texis/search?fs=web&to=thirty&q=", ""},
        {"mnuSearchExcite", "Excite", AskSearch, "http://www.excite.com/search.gw?trace=a&search=", ""},
        {"mnuSearchGoogle", "Google", nullptr, "http://www.google.com/", ""},
        {"mnuSearchHotbot", "HotBot", AskSearch, "http://www.hotbot.com/?SW=web&SM=MC&MT=", ""},
        {"mnuSearchInfoseek", "Infoseek", AskSearch, "http://www.infoseek.com/Titles?qt=", ""},
        {"mnuSearchLycos", "Lycos", AskSearch, "http://www.lycos.com/cgi-bin/pursuit?cat=dir&query=", ""},
        {"mnuSearchNlight", "Northern Light", nullptr, "http://www.northernlight.com/", ""},
        {"mnuSearchPp", "Sanuvela", nullptr, "qrc:/browser/sanuvela.html", ""},
        {"mnuSearchYahoo", "Yahoo", AskSearch, "http://search.yahoo.com/bin/search?p=", ""},
    };
    return engines;
}

// A linear search that returns the first entry whose item name matches, or nullptr when none does.
const SearchEngine *byItemName(const QString &itemName)
{
    for (const SearchEngine &engine : all()) {
        if (itemName == QLatin1String(engine.itemName))
            return &engine;
    }
    return nullptr;
}

} // namespace SearchEngines
