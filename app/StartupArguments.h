#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a file or link named on the command line (or dropped on the main
// window, or handed over by a later start) opens, decided without widgets.
struct StartupArgument
{
    enum class Kind {
        Browser,  // target: the address for a new browser window
        Folder,   // target: the folder for the photo explorer
        Document, // target: the file to load as a document
        Missing,  // target: the path that names nothing that can be opened
    };

    Kind kind;
    QString target;

    bool operator==(const StartupArgument &other) const { return kind == other.kind && target == other.target; }
};

namespace StartupArguments {

// Web addresses and file: URLs as given; paths made absolute against
// workingFolder, so that another process can open them.
QString absolute(const QString &argument, const QString &workingFolder);
QStringList absolute(const QStringList &arguments, const QString &workingFolder);

// Web and .htm/.html/.xhtml pages go to the browser, folders to the photo
// explorer, any other file to a document; a file: URL counts as its path.
// Nothing but http:, https: and file: is taken as an address: any other
// text is a path, so an argument can only ever open a file or a web page.
StartupArgument classify(const QString &argument, const QString &workingFolder);
// Empty arguments are left out.
QList<StartupArgument> classify(const QStringList &arguments, const QString &workingFolder);

} // namespace StartupArguments
