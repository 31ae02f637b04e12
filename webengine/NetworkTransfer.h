#pragma once

#include "platform/InternetTransfer.h"

#include <QNetworkReply>
#include <QPointer>

class QEventLoop;
class QNetworkAccessManager;

// Fetches http, https and file addresses with Qt Network. It lives in the
// browser's module with the web engine, which loads Qt Network anyway, so
// that starting the program does not. The caller waits
// while the program keeps running its events; the wait ends at the body's
// end, a failure, cancel(), the time limit or the size limit. A second
// fetch while one runs fails at once.
class NetworkTransfer : public InternetTransfer
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr qint64 DefaultSizeLimit = 16 * 1024 * 1024;

    explicit NetworkTransfer(QObject *parent = nullptr);
    ~NetworkTransfer() override;

    std::optional<QString> openUrl(const QString &address) override;
    void cancel() override;

    bool isRunning() const { return m_reply != nullptr; }
    // Why the last fetch gave nothing; empty after a successful one.
    QString errorText() const { return m_errorText; }

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }

    // The body as text: the charset the server named, else what the markup
    // declares, else UTF-8.
    static QString decodeBody(const QByteArray &body, const QByteArray &contentType);

private:
    void fail(const QString &reason);

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QEventLoop *m_loop = nullptr;
    QString m_errorText;
    int m_timeoutMs = DefaultTimeoutMs;
    qint64 m_sizeLimit = DefaultSizeLimit;
};
