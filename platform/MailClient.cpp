/*
 * Picks a mail program by looking for each known one on the PATH in table order, maps the folder
 * to that program's fixed argument, and starts it through ShellOpen. commandFor only finds the
 * command; openFolder also starts it and reports both failures under the same NoMailProgram
 * number, with a Spanish description.
 */
#include "platform/MailClient.h"

#include "platform/ShellOpen.h"

#include <QStandardPaths>

namespace MailClient {

namespace {

// One mail program: its executable name and the argument that opens each folder.
struct KnownProgram
{
    const char *name;
    const char *inbox;
    const char *outbox;
    const char *contacts;
};

// Neither program opens the outbox by itself; both open their mail view.
const KnownProgram KnownPrograms[] = {
    {"evolution", "--component=mail", "--component=mail", "--component=contacts"},
    {"thunderbird", "-mail", "-mail", "-addressbook"},
};

const char *argumentFor(const KnownProgram &known, Folder folder)
{
    switch (folder) {
    case Folder::Inbox:
        return known.inbox;
    case Folder::Outbox:
        return known.outbox;
    case Folder::Contacts:
        return known.contacts;
    }
    // Reached only for a value outside the enum, which then gets the inbox argument.
    return known.inbox;
}

} // namespace

std::optional<Command> commandFor(Folder folder)
{
    // Evolution comes first in the table, so it is chosen when both programs are installed.
    for (const KnownProgram &known : KnownPrograms) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(known.name));
        if (!program.isEmpty())
            return Command{program, {QLatin1String(argumentFor(known, folder))}};
    }
    return std::nullopt;
}

std::optional<Failure> openFolder(Folder folder)
{
    const std::optional<Command> command = commandFor(folder);
    if (!command)
        return Failure{NoMailProgram,
                       QStringLiteral("No se encontró ningún programa de correo (Evolution o Thunderbird)")};
    if (!ShellOpen::instance().startProgram(command->program, command->arguments))
        return Failure{NoMailProgram, QStringLiteral("No se pudo iniciar %1").arg(command->program)};
    return std::nullopt;
}

} // namespace MailClient
