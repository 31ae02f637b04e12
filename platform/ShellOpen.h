#pragma once

#include <QString>
#include <QStringList>

// Hands files to the desktop: opens documents with their associated program
// and starts programs directly, never through a shell. Tests replace the
// instance to record what would have been opened.
class ShellOpen
{
public:
    virtual ~ShellOpen() = default;

    // An executable file is started with no arguments; anything else goes to
    // the desktop's associated program. False when nothing could be started.
    virtual bool open(const QString &path, const QString &workingFolder = QString()) = 0;
    // Opens the file with the desktop's associated program only: a document
    // that happens to be marked executable is never run. By default it goes
    // through open().
    virtual bool openDocument(const QString &path) { return open(path); }
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              const QString &workingFolder = QString()) = 0;

    static ShellOpen &instance();
    // Installs a replacement (not owned); nullptr restores the desktop's.
    static void setInstance(ShellOpen *replacement);
};
