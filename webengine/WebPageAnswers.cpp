/*
 * Builds the texts the browser shows when a page asks for a permission, a login or a download, the
 * page that replaces a site with an untrusted certificate, and the file names and folder used when
 * saving downloads. The prompts share siteName, so every dialog shows a site the same way.
 * safeFileName cleans a server's suggested name; partialPath then derives the hidden file that a
 * download is written to before it takes the final name. downloadFolder picks where the save
 * dialog starts.
 */
#include "webengine/WebPageAnswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <climits>

namespace WebPageAnswers {

QString siteName(const QUrl &url)
{
    // User info is dropped along with the path, so a name or password written into an address
    // never appears in a dialog.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toDisplayString();
}

QString featureDescription(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return QStringLiteral("mostrar notificaciones");
    case QWebEnginePage::Geolocation:
        return QStringLiteral("conocer su ubicación");
    case QWebEnginePage::MediaAudioCapture:
        return QStringLiteral("usar el micrófono");
    case QWebEnginePage::MediaVideoCapture:
        return QStringLiteral("usar la cámara");
    case QWebEnginePage::MediaAudioVideoCapture:
        return QStringLiteral("usar la cámara y el micrófono");
    case QWebEnginePage::DesktopVideoCapture:
        return QStringLiteral("ver su pantalla");
    case QWebEnginePage::DesktopAudioVideoCapture:
        return QStringLiteral("ver su pantalla y oír su sonido");
    case QWebEnginePage::MouseLock:
        break;
    }
    // Reached for MouseLock and for any feature value the switch does not name.
    return QString();
}

QString permissionQuestion(const QUrl &origin, QWebEnginePage::Feature feature)
{
    return QStringLiteral("El sitio %1 pide permiso para %2.\n¿Se lo permite?")
        .arg(siteName(origin), featureDescription(feature));
}

QString loginPrompt(const QUrl &site, const QString &realm)
{
    return QStringLiteral("El sitio %1 pide un nombre de usuario y una contraseña.\nZona: %2")
        .arg(siteName(site), realm);
}

QString proxyLoginPrompt(const QString &proxyHost, const QString &realm)
{
    return QStringLiteral("El proxy %1 pide un nombre de usuario y una contraseña.\nZona: %2").arg(proxyHost, realm);
}

QString certificateErrorPage(const QUrl &url, const QString &problem)
{
    // The title fills both %1 places. The site and the problem text are HTML-escaped because they
    // come from the address and the engine, while the title is a fixed constant.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                          "<h1>%1</h1><p>No se muestra <b>%2</b>: su certificado no es de confianza.</p>"
                          "<p>%3</p></body></html>")
        .arg(QLatin1String(CertificateTitle), siteName(url).toHtmlEscaped(), problem.toHtmlEscaped());
}

QString downloadProgressText(const QString &fileName, qint64 received, qint64 total)
{
    // A total of zero or less means the size is unknown, so only the kilobytes received so far are
    // shown.
    if (total <= 0)
        return QStringLiteral("Descargando %1 (%2 KB)").arg(fileName).arg(received / 1024);
    // Integer division truncates: 512000 of 1024000 bytes shows 50 %, and 1023 of 1024 shows 99 %.
    return QStringLiteral("Descargando %1 (%2 %)").arg(fileName).arg(received * 100 / total);
}

QString downloadFailedText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("No se pudo descargar %1.\n%2").arg(fileName, reason);
}

namespace {

// Longest file name the system takes, in bytes of its encoding.
constexpr int NameMaxBytes = NAME_MAX;
// What a partial file adds to the name: a dot in front, a dot, the random
// part and ".part" behind.
constexpr int PartialNameBytes = 24;
// A longer ending is no extension worth keeping when a name is cut.
constexpr int LongestKeptSuffix = 16;

// Marks that turn the direction of the text around them: after the
// right-to-left override (U+202E), "txt.exe" shows as "exe.txt".
bool isDirectionMark(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString withoutHiddenCharacters(const QString &name)
{
    QString kept;
    // Walking UCS-4 code points judges a surrogate pair as one character, and the control category
    // also catches tabs and line breaks.
    for (const char32_t c : name.toUcs4()) {
        if (QChar::category(c) != QChar::Other_Control && !isDirectionMark(c))
            kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

// The name cut to at most maxBytes bytes of the file system's encoding,
// keeping a short extension and whole characters.
QString withinBytes(const QString &name, int maxBytes)
{
    // A name that already fits is returned unchanged.
    if (QFile::encodeName(name).size() <= maxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Requiring dot > 0 keeps a leading dot from counting as an extension, and the suffix keeps
    // its dot: a long "report.pdf" keeps ".pdf".
    const QString suffix = dot > 0 && name.size() - dot <= LongestKeptSuffix ? name.mid(dot) : QString();
    const qsizetype room = maxBytes - QFile::encodeName(suffix).size();
    // The UTF-16 length is only an upper bound, because one unit can encode to several bytes; the
    // loop then trims until the byte count fits.
    QString base = name.left(std::min(name.size() - suffix.size(), room));
    while (!base.isEmpty() && QFile::encodeName(base).size() > room) {
        base.chop(1);
        // When a chop leaves a lone high surrogate, it is dropped too, so no half character stays
        // at the end.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + suffix;
}

bool isFolder(const QString &path)
{
    // An absolute path is required so that a relative value is never resolved against the current
    // folder.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

QString safeFileName(const QString &suggested)
{
    // Backslashes count as separators as well, so only the last part of a Windows-style path is
    // kept.
    const QString path = QString(suggested).replace(u'\\', u'/');
    QString name = withoutHiddenCharacters(path.mid(path.lastIndexOf(u'/') + 1)).trimmed();
    // Removing every leading dot turns ".." or ".profile" into a plain name.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = withinBytes(name.trimmed(), NameMaxBytes);
    // A suggestion made only of dots or hidden characters, such as "...", ends up empty and gets
    // this fixed name.
    return name.isEmpty() ? QStringLiteral("descarga") : name;
}

QString partialPath(const QString &finalPath)
{
    const QFileInfo target(finalPath);
    // A 64-bit number in base 36 takes at most 13 characters, so the additions come to 1 + 1 + 13
    // + 5 = 20 bytes, within PartialNameBytes.
    const QString unique = QString::number(QRandomGenerator::global()->generate64(), 36);
    const QString name = withinBytes(target.fileName(), NameMaxBytes - PartialNameBytes);
    return target.dir().filePath(u'.' + name + u'.' + unique + QStringLiteral(".part"));
}

QString downloadFolder()
{
    const QString configured = qEnvironmentVariable("XDG_DOWNLOAD_DIR");
    if (isFolder(configured))
        return configured;
    const QString home = QDir::homePath();
    // The desktop's own setting, when it names a folder of its own choice.
    const QString desktops = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString usual = QDir(home).filePath(QStringLiteral("Downloads"));
    // The desktop's setting is taken only when it differs from ~/Downloads. Otherwise the loop
    // below runs, and it prefers ~/Descargas.
    if (isFolder(desktops) && QDir::cleanPath(desktops) != QDir::cleanPath(usual))
        return desktops;
    for (const QString &name : {QStringLiteral("Descargas"), QStringLiteral("Downloads")}) {
        const QString folder = QDir(home).filePath(name);
        if (isFolder(folder))
            return folder;
    }
    return home;
}

} // namespace WebPageAnswers
