#pragma once

#include <QString>

#include <optional>
#include <vector>

// The entries of the browser's search-engine menu. An entry with a prompt
// asks for words and puts them, unchanged, between its address's two parts;
// one without a prompt goes straight to its address.
struct SearchEngine
{
    const char *itemName;
    const char *caption;
    const char *prompt; // nullptr: no question asked
    const char *addressBefore;
    const char *addressAfter;

    QString address(const QString &words = QString()) const;
};

namespace SearchEngines {

constexpr auto InputTitle = "Buscando...";

const std::vector<SearchEngine> &all();
const SearchEngine *byItemName(const QString &itemName);

} // namespace SearchEngines
