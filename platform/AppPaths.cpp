#include "platform/AppPaths.h"

#include <QCoreApplication>

namespace AppPaths {

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString besideProgram(const QString &fileName)
{
    const QString folder = programFolder();
    return folder.endsWith(u'/') ? folder + fileName : folder + u'/' + fileName;
}

} // namespace AppPaths
