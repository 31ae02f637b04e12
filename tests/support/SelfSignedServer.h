#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace TestSupport {

// An HTTPS server on 127.0.0.1 with a certificate that signs itself, made
// afresh by openssl: every path answers with the same page. Runs Python's
// http.server in a process of its own until the object goes away.
class SelfSignedServer
{
public:
    explicit SelfSignedServer(const QByteArray &page);
    ~SelfSignedServer();

    // Makes the certificate and starts the server; false with the reason in error().
    bool start();
    QUrl url(const QString &path) const;
    QString error() const { return m_error; }

private:
    bool run(const QString &program, const QStringList &arguments);

    QByteArray m_page;
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
};

} // namespace TestSupport
