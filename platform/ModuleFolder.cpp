/*
 * Builds a module's path by joining its file name to the folder of the shared object that contains
 * this code.
 */
#include "platform/ModuleFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace ModuleFolder {

namespace {

QString libraryFolder()
{
    Dl_info info{};
    // dladdr on one of this library's own functions names that library's file; on failure the
    // folder is empty.
    if (dladdr(reinterpret_cast<const void *>(&libraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

QString filePath(const QString &moduleFileName)
{
    return QDir(libraryFolder()).filePath(moduleFileName);
}

} // namespace ModuleFolder
