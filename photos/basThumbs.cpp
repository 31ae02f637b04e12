/*
 * Reads and writes the explorer's settings through PrivateProfile, and finds the default settings
 * file once per process. It also wraps a Qt folder dialog and picks the folder a first start looks
 * in.
 */
#include "photos/basThumbs.h"

#include "platform/AppPaths.h"
#include "platform/PrivateProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace basThumbs {

namespace {

const QString &settingsFile(const QString &file)
{
    // A file named by the caller is returned as is; otherwise the process-wide path is filled on
    // first use and returned by reference.
    if (!file.isEmpty())
        return file;
    QString &path = IniFilePath();
    if (path.isEmpty()) {
        const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        // A program named "photos" uses "photos.ini", placed by AppPaths::besideProgram.
        path = AppPaths::besideProgram(programName + QStringLiteral(".ini"));
    }
    return path;
}

} // namespace

QString &IniFilePath()
{
    static QString path;
    return path;
}

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue, const QString &file)
{
    return PrivateProfile::readString(settingsFile(file), section, key, defaultValue, ReadBufferSize);
}

int WriteIni(const QString &section, const QString &key, const QString &value, const QString &file)
{
    const QString &path = settingsFile(file);
    bool written;
    if (key.isEmpty())
        written = PrivateProfile::writeString(path, section, QString(), QString());
    else if (value.isEmpty())
        written = PrivateProfile::writeString(path, section, key, QString());
    else
        written = PrivateProfile::writeString(path, section, key, value);
    // The bool result becomes 1 or 0.
    return written ? 1 : 0;
}

QString BrowseForFolder(QWidget *owner, const QString &prompt, const QString &initial)
{
    QFileDialog dialog(owner, prompt);
    // Qt's own dialog is used, since the native one may ignore the label text and options set
    // here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, prompt);
    // A start folder that is empty or not an existing folder gives way to the file system root.
    if (!initial.isEmpty() && QFileInfo(initial).isDir())
        dialog.setDirectory(initial);
    else
        dialog.setDirectory(QDir::rootPath());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    // Only an existing folder is returned; cleanPath removes redundant separators, so "/a/b/"
    // becomes "/a/b".
    if (chosen.isEmpty() || !QFileInfo(chosen.constFirst()).isDir())
        return QString();
    return QDir::cleanPath(chosen.constFirst());
}

QString DefaultPicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A pictures location that is only the home folder, or that does not exist, falls back to the
    // home folder.
    if (!pictures.isEmpty() && pictures != QDir::homePath() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

} // namespace basThumbs
