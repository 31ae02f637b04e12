/*
 * Serves fixed answers over HTTP/1.0 to tests on the loopback address. Each new socket's readyRead
 * goes to serve, which collects the request until the header ends and answers at most once per
 * connection. The answer is a 404, a 401, a full page or part of one, or nothing for silent paths.
 * The answer text is built by response, and every request is counted in m_requests before it is
 * answered. Call listen before url, since the port is zero until the server listens.
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>

namespace TestSupport {

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Parenting the socket to the server frees it with the server if it never disconnects;
            // deleteLater frees it sooner when it does.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool LocalHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl LocalHttpServer::url(const QString &path) const
{
    // The path is appended as given, so it needs its leading '/'.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::addPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    Page page;
    page.contentType = contentType;
    page.body = body;
    m_pages.insert(path, page);
}

void LocalHttpServer::addSilentPath(const QString &path)
{
    m_silent.insert(path);
}

void LocalHttpServer::addDownload(const QString &path, const QByteArray &body, const QString &fileName,
                                  qsizetype stallAfter)
{
    Page page;
    page.contentType = "application/octet-stream";
    page.body = body;
    page.headers = "Content-Disposition: attachment; filename=\"" + fileName.toUtf8() + "\"\r\n";
    page.stallAfter = stallAfter;
    m_pages.insert(path, page);
}

void LocalHttpServer::addProtectedPage(const QString &path, const QByteArray &body, const QString &realm,
                                       const QString &user, const QString &password)
{
    Page page;
    page.contentType = "text/html; charset=utf-8";
    page.body = body;
    // The whole header value is built here and compared whole later. For user "a" and password "b"
    // it is "Basic YTpi", so a lower-case "basic" from a client would not match.
    page.authorization = "Basic " + (user + u':' + password).toUtf8().toBase64();
    page.realm = realm.toUtf8();
    m_pages.insert(path, page);
}

QByteArray LocalHttpServer::headerValue(const QByteArray &request, const QByteArray &name)
{
    // Only the header block is searched. Lines are split on '\n' and trimmed, which drops the
    // '\r', the name match ignores case, and the first match wins. A missing header gives an empty
    // value, which never equals a page's non-empty authorization.
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QByteArray LocalHttpServer::response(const QByteArray &status, const QByteArray &contentType, const QByteArray &headers,
                                     const QByteArray &body)
{
    QByteArray answer = "HTTP/1.0 " + status + "\r\n";
    answer += "Content-Type: " + contentType + "\r\n";
    // Content-Length always states the full body, even for a stalled page, so the client keeps
    // waiting for the rest.
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    answer += headers;
    answer += "Connection: close\r\n\r\n";
    return answer + body;
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    // readyRead may bring the request in pieces, so the bytes build up in a socket property until
    // the blank line arrives. The "answered" flag keeps later bytes from causing a second answer.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    // The path is the second word of the request line: "GET /a HTTP/1.0" gives "/a". Any query
    // string stays part of it.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() > 1 ? QString::fromLatin1(words.at(1)) : QString();
    // Requests to silent paths are also counted and signalled.
    m_requests[path] += 1;
    emit requestReceived(path);
    // Silent paths get no answer and no disconnect, so the socket stays open.
    if (m_silent.contains(path))
        return;

    const auto page = m_pages.constFind(path);
    if (page == m_pages.constEnd()) {
        socket->write(response("404 Not Found", "text/html", {}, "<html><body>Not found</body></html>"));
        socket->disconnectFromHost();
        return;
    }
    if (!page->authorization.isEmpty() && headerValue(request, "Authorization") != page->authorization) {
        socket->write(response("401 Unauthorized", "text/html",
                               "WWW-Authenticate: Basic realm=\"" + page->realm + "\"\r\n",
                               "<html><body>Unauthorized</body></html>"));
        socket->disconnectFromHost();
        return;
    }
    const QByteArray answer = response("200 OK", page->contentType, page->headers, page->body);
    // With a 100-byte body and stallAfter 10, the header plus the first 10 body bytes are written.
    if (page->stallAfter >= 0) {
        // The rest never comes: the connection stays open until the client gives up.
        socket->write(answer.left(answer.size() - page->body.size() + page->stallAfter));
        return;
    }
    socket->write(answer);
    // disconnectFromHost closes only after the bytes already written have been sent.
    socket->disconnectFromHost();
}

} // namespace TestSupport
