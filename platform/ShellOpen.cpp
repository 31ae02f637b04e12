/*
 * Provides the desktop implementation of ShellOpen, and a process-wide switch that lets a
 * replacement stand in for it.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

class DesktopShellOpen : public ShellOpen
{
public:
    bool open(const QString &path, const QString &workingFolder) override
    {
        const QFileInfo info(path);
        if (!info.exists())
            return false;
        // Executable files are started directly rather than handed to the desktop.
        if (info.isFile() && info.isExecutable())
            return startProgram(info.absoluteFilePath(), {}, workingFolder);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }

    bool openDocument(const QString &path) override
    {
        const QFileInfo info(path);
        if (!info.exists())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }

    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder) override
    {
        // The program is started detached, with its arguments passed as a list, not through a
        // shell.
        return QProcess::startDetached(program, arguments, workingFolder);
    }
};

// Not owned; instance() prefers it while it is set.
ShellOpen *replacement = nullptr;

} // namespace

ShellOpen &ShellOpen::instance()
{
    // Built on first use and kept for the rest of the program.
    static DesktopShellOpen desktop;
    return replacement ? *replacement : desktop;
}

void ShellOpen::setInstance(ShellOpen *newInstance)
{
    replacement = newInstance;
}
