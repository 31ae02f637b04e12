/*
 * Decides from text and the file system alone what each startup argument opens, and makes
 * arguments absolute for handing to another process. http and https URLs pass through unchanged,
 * and a file: URL counts as its local path. Any other text is a path resolved against the working
 * folder. classifyPath then picks Folder, Browser, Document or Missing from the suffix and from
 * what is on disk.
 */
#include "app/StartupArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

using Kind = StartupArgument::Kind;

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool isFileUrl(const QUrl &url)
{
    return url.isValid() && url.isLocalFile();
}

bool isPage(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Compared after toLower, so "Index.HTML" counts as a page.
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("xhtml");
}

QString absolutePath(const QString &path, const QString &workingFolder)
{
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

// address is what the browser gets for a page: the file: URL as given, with
// its fragment, or one made from the path.
StartupArgument classifyPath(const QString &argument, const QString &path, const QUrl &address)
{
    const QFileInfo file(path);
    if (file.isDir())
        return {Kind::Folder, path};
    if (isPage(path)) {
        if (!file.isFile())
            return {Kind::Missing, path};
        return {Kind::Browser, (address.isEmpty() ? QUrl::fromLocalFile(path) : address).toString()};
    }
    if (file.isFile())
        return {Kind::Document, path};
    // A missing file is reported by the document's own loading; a missing
    // folder and anything that is neither file nor folder (a pipe, a
    // device) are not opened at all.
    if (file.exists() || argument.endsWith(u'/'))
        return {Kind::Missing, path};
    return {Kind::Document, path};
}

} // namespace

namespace StartupArguments {

QString absolute(const QString &argument, const QString &workingFolder)
{
    const QUrl url(argument);
    if (isWebAddress(url))
        return argument;
    if (isFileUrl(url))
        return QDir::isAbsolutePath(url.toLocalFile()) ? argument : absolutePath(url.toLocalFile(), workingFolder);
    // An empty argument stays empty instead of becoming the working folder.
    return argument.isEmpty() ? argument : absolutePath(argument, workingFolder);
}

QStringList absolute(const QStringList &arguments, const QString &workingFolder)
{
    QStringList result;
    for (const QString &argument : arguments)
        result.append(absolute(argument, workingFolder));
    return result;
}

StartupArgument classify(const QString &argument, const QString &workingFolder)
{
    if (argument.isEmpty())
        return {Kind::Missing, argument};
    const QUrl url(argument);
    if (isWebAddress(url))
        return {Kind::Browser, url.toString()};
    if (isFileUrl(url)) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            return {Kind::Missing, argument};
        // A relative file: URL passes an empty address, so a page's address is rebuilt from the
        // absolute path. The bare path is also what the trailing-slash check sees.
        return classifyPath(path, absolutePath(path, workingFolder), QDir::isAbsolutePath(path) ? url : QUrl());
    }
    return classifyPath(argument, absolutePath(argument, workingFolder), QUrl());
}

QList<StartupArgument> classify(const QStringList &arguments, const QString &workingFolder)
{
    QList<StartupArgument> result;
    for (const QString &argument : arguments) {
        if (!argument.isEmpty())
            result.append(classify(argument, workingFolder));
    }
    return result;
}

} // namespace StartupArguments
