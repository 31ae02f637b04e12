#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

// The words and file names with which the browser answers what a page asks
// of it. Plain functions, so that they can be checked without a page.
namespace WebPageAnswers {

inline constexpr auto PermissionTitle = "Permiso";
inline constexpr auto LoginTitle = "Identificación";
inline constexpr auto DownloadTitle = "Descarga";
inline constexpr auto CertificateTitle = "Error de certificado";

// A site as people read it: scheme, host and port, nothing of the path.
QString siteName(const QUrl &url);

// What a feature lets a site do, as the end of "pide permiso para ..."; empty
// for a feature the browser never grants.
QString featureDescription(QWebEnginePage::Feature feature);
QString permissionQuestion(const QUrl &origin, QWebEnginePage::Feature feature);

QString loginPrompt(const QUrl &site, const QString &realm);
QString proxyLoginPrompt(const QString &proxyHost, const QString &realm);

// The page shown instead of a site whose certificate is not trusted.
QString certificateErrorPage(const QUrl &url, const QString &problem);

QString downloadProgressText(const QString &fileName, qint64 received, qint64 total);
QString downloadFailedText(const QString &fileName, const QString &reason);

// A name the server suggests, cut down to a plain file name: no folders,
// no control characters or line breaks, no marks that turn the text's
// direction, at most NAME_MAX bytes (keeping a short extension), never
// empty, never a hidden file.
QString safeFileName(const QString &suggested);

// Where a download is written until it is complete: a hidden file beside
// the final one, so that the final name only ever holds a whole file.
QString partialPath(const QString &finalPath);

// Where the save dialog of a download opens: XDG_DOWNLOAD_DIR when it names
// a folder, else the desktop's configured download folder, else ~/Descargas
// or ~/Downloads when there, else the home folder; never the folder the
// program happened to start in.
QString downloadFolder();

} // namespace WebPageAnswers
