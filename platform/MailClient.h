#pragma once

// The desktop's mail program, reached for showing one of its standard
// folders in a window of its own. Tests replace the instance to see what
// would have been shown.
class MailClient
{
public:
    // Folder numbers as the mail program's automation interface knows them.
    enum DefaultFolder {
        Outbox = 4,
        Inbox = 6,
        Contacts = 10,
    };

    virtual ~MailClient() = default;

    // False when there is no mail program or it could not show the folder.
    virtual bool displayDefaultFolder(DefaultFolder folder) = 0;

    static MailClient &instance();
    // Installs a replacement (not owned); nullptr restores the desktop's.
    static void setInstance(MailClient *replacement);
};
