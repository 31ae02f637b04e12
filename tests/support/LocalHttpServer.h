#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace TestSupport {

// A small HTTP/1.0 server on 127.0.0.1 for tests: fixed pages by path, a
// 404 for anything else, and paths that take the request and never answer.
// A page may be a file to save, may stop after part of its body, or may
// want Basic authentication.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit LocalHttpServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path) const;

    void addPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/html; charset=utf-8");
    void addSilentPath(const QString &path);
    // A file sent as an attachment to be saved under fileName. With
    // stallAfter set, only that many bytes of it are sent, then nothing more.
    void addDownload(const QString &path, const QByteArray &body, const QString &fileName, qsizetype stallAfter = -1);
    // A page that answers 401 until the request carries these credentials.
    void addProtectedPage(const QString &path, const QByteArray &body, const QString &realm, const QString &user,
                          const QString &password);
    int requestCount(const QString &path) const { return m_requests.value(path); }

signals:
    void requestReceived(const QString &path);

private:
    struct Page
    {
        QByteArray contentType;
        QByteArray body;
        QByteArray headers;
        QByteArray authorization;
        QByteArray realm;
        qsizetype stallAfter = -1;
    };

    static QByteArray headerValue(const QByteArray &request, const QByteArray &name);
    static QByteArray response(const QByteArray &status, const QByteArray &contentType, const QByteArray &headers,
                               const QByteArray &body);

    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QSet<QString> m_silent;
    QHash<QString, int> m_requests;
};

} // namespace TestSupport
