#pragma once

#include <QStringList>

#include <optional>

// The browser's address history in the settings store: up to ten addresses
// under "URLHistory1" (newest) to "URLHistory10", kept exactly as typed.
namespace RecentUrls {

constexpr auto Application = "Brindako";
constexpr auto Section = "URL History";
constexpr int Size = 10;

// Records an address unless it is blank; older entries move one key down.
void write(const QString &address);

// Every value of the section in the order its keys were created; nothing
// when there is no newest entry yet.
std::optional<QStringList> read();

} // namespace RecentUrls
