#include "webengine/WebPageAnswers.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace WebPageAnswers {

QString siteName(const QUrl &url)
{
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
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                          "<h1>%1</h1><p>No se muestra <b>%2</b>: su certificado no es de confianza.</p>"
                          "<p>%3</p></body></html>")
        .arg(QLatin1String(CertificateTitle), siteName(url).toHtmlEscaped(), problem.toHtmlEscaped());
}

QString downloadProgressText(const QString &fileName, qint64 received, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("Descargando %1 (%2 KB)").arg(fileName).arg(received / 1024);
    return QStringLiteral("Descargando %1 (%2 %)").arg(fileName).arg(received * 100 / total);
}

QString downloadFailedText(const QString &fileName, const QString &reason)
{
    return QStringLiteral("No se pudo descargar %1.\n%2").arg(fileName, reason);
}

QString safeFileName(const QString &suggested)
{
    QString name = QFileInfo(QString(suggested).replace(u'\\', u'/')).fileName().trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("descarga") : name;
}

QString partialPath(const QString &finalPath)
{
    const QFileInfo target(finalPath);
    const QString unique = QString::number(QRandomGenerator::global()->generate64(), 36);
    return target.dir().filePath(u'.' + target.fileName() + u'.' + unique + QStringLiteral(".part"));
}

QString downloadFolder()
{
    const QString configured = qEnvironmentVariable("XDG_DOWNLOAD_DIR");
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

} // namespace WebPageAnswers
