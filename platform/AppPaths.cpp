/*
 * Decides where files kept beside the program are read and written. Two function-local statics
 * hold the test overrides for the program folder and the writability check, and programFolder()
 * and programFolderWritable() look at them first. besideProgram() passes both results to
 * resolveBesideProgram(), which makes the choice and copies a shipped file into the user's data
 * folder when that folder is used.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace AppPaths {

namespace {

// A function-local static, so it exists before the first use; empty means the executable's folder
// is used.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

WritableCheck &writableCheck()
{
    static WritableCheck check;
    return check;
}

} // namespace

QString programFolder()
{
    const QString &folder = programFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString joined(const QString &folder, const QString &fileName)
{
    if (folder.endsWith(u'/'))
        return folder + fileName;
    return folder + u'/' + fileName;
}

QString besideProgram(const QString &fileName)
{
    return resolveBesideProgram(fileName, programFolder(), programFolderWritable(), userDataFolder());
}

bool programFolderWritable()
{
    const QString folder = programFolder();
    const WritableCheck &check = writableCheck();
    if (check)
        return check(folder);
    // A folder under /usr or /opt never counts as writable, even when the temporary-file probe
    // would succeed there.
    return !isSystemFolder(folder) && isFolderWritable(folder);
}

bool isSystemFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    for (const QLatin1String root : {QLatin1String("/usr"), QLatin1String("/opt")}) {
        if (clean == root || clean.startsWith(root + u'/'))
            return true;
    }
    return false;
}

QString resolveBesideProgram(const QString &fileName, const QString &programFolder, bool programFolderWritable,
                             const QString &userDataFolder)
{
    const QString besideProgram = joined(programFolder, fileName);
    // With no user data folder to fall back on, the file stays beside the program.
    if (programFolderWritable || userDataFolder.isEmpty())
        return besideProgram;

    const QString usersFile = joined(userDataFolder, fileName);
    if (QFileInfo::exists(usersFile))
        return usersFile;
    // When the data folder cannot be made, a file that exists beside the program is still read
    // from there.
    if (!QDir().mkpath(userDataFolder))
        return QFileInfo::exists(besideProgram) ? besideProgram : usersFile;
    // A failed copy keeps the shipped file in use; with no file beside the program, the
    // data-folder path is returned so that a new file is made there.
    if (QFileInfo(besideProgram).isFile() && !QFile::copy(besideProgram, usersFile))
        return besideProgram;
    return usersFile;
}

bool isFolderWritable(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    // QTemporaryFile replaces the XXXXXX with a unique name and removes the probe when it goes out
    // of scope.
    QTemporaryFile probe(joined(folder, QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

void setProgramFolderOverride(const QString &folder)
{
    programFolderOverride() = folder;
}

void setWritableCheck(WritableCheck check)
{
    writableCheck() = std::move(check);
}

} // namespace AppPaths
