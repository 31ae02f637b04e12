#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Opens a folder of the user's mail program. Linux has no common mail
// automation, so a known mail program found on the PATH is started
// directly (never through a shell) with fixed arguments for the folder.
namespace MailClient {

enum class Folder { Inbox, Outbox, Contacts };

struct Command
{
    QString program;
    QStringList arguments;
};

struct Failure
{
    int number;
    QString description;
};

// The number reported when no mail program can be started.
constexpr int NoMailProgram = 429;

// What would be started for the folder; nothing when no known mail
// program is installed.
std::optional<Command> commandFor(Folder folder);

// Starts the mail program on the folder; the failure when it could not.
std::optional<Failure> openFolder(Folder folder);

} // namespace MailClient
