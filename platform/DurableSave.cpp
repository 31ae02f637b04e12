#include "platform/DurableSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace DurableSave {

namespace {

// Flushes the folder holding path to disk, as far as the system lets it.
void syncFolderOf(const QString &path)
{
    // The file may be reached through a link: its real folder holds the rename.
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    const QString folder = QFileInfo(target.isEmpty() ? info.absoluteFilePath() : target).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool commit(QSaveFile &file)
{
    if (!file.commit())
        return false;
    syncFolderOf(file.fileName());
    return true;
}

} // namespace DurableSave
