/*
 * Fetches one address at a time: openUrl checks the address, starts a GET and runs a local event
 * loop until the reply finishes or fail() quits it. m_reply marks a running fetch and m_loop its
 * wait, and fail() and cancel() act through them. The first reason stored in m_errorText decides
 * the outcome; on success decodeBody turns the body into text.
 */
#include "webengine/NetworkTransfer.h"

#include "platform/WebEngineModule.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

NetworkTransfer::NetworkTransfer(QObject *parent)
    : InternetTransfer(parent)
{ }

NetworkTransfer::~NetworkTransfer()
{
    cancel();
}

std::optional<QString> NetworkTransfer::openUrl(const QString &address)
{
    // The wait runs events, so a handler can call openUrl again while a fetch is still running.
    if (m_reply) {
        m_errorText = QStringLiteral("Another transfer is still running");
        return std::nullopt;
    }
    m_errorText.clear();
    const QUrl url = QUrl::fromUserInput(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"file")) {
        m_errorText = QStringLiteral("Unsupported address: %1").arg(address);
        return std::nullopt;
    }
    // A device or pipe would be read without end (/dev/zero) or block the wait.
    if (scheme == u"file" && !QFileInfo(url.toLocalFile()).isFile()) {
        m_errorText = QStringLiteral("Not a file: %1").arg(url.toLocalFile());
        return std::nullopt;
    }

    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;

    QByteArray body;
    QEventLoop loop;
    m_loop = &loop;
    // The size limit is checked as each chunk arrives, so an oversized answer stops early, for
    // example past 16,777,216 bytes by default.
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > m_sizeLimit)
            fail(QStringLiteral("The answer is larger than %1 bytes").arg(m_sizeLimit));
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout only counts silence; this bounds the whole wait.
    QTimer::singleShot(m_timeoutMs, &loop, [this] { fail(QStringLiteral("The server did not answer in time")); });
    // A reply that has already finished would never signal again, and the wait would not end.
    if (!reply->isFinished())
        loop.exec();
    m_loop = nullptr;

    if (m_errorText.isEmpty()) {
        // The last bytes may come without readyRead, so the size is checked again here.
        body += reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            m_errorText = reply->errorString();
        else if (body.size() > m_sizeLimit)
            m_errorText = QStringLiteral("The answer is larger than %1 bytes").arg(m_sizeLimit);
    }
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Keeps the chunk handler from touching body while abort runs.
    disconnect(reply, nullptr, &loop, nullptr);
    reply->abort();
    reply->deleteLater();
    // Clears isRunning and lets the next openUrl start.
    m_reply = nullptr;
    if (!m_errorText.isEmpty())
        return std::nullopt;
    return decodeBody(body, contentType);
}

void NetworkTransfer::cancel()
{
    if (m_reply)
        fail(QStringLiteral("The transfer was cancelled"));
}

void NetworkTransfer::fail(const QString &reason)
{
    // The first reason wins: a size failure followed by cancel still reports the size.
    if (m_errorText.isEmpty())
        m_errorText = reason;
    if (m_loop)
        m_loop->quit();
}

QString NetworkTransfer::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    // Captures the value after charset=, with optional quotes; for example text/html;
    // charset="ISO-8859-1" gives ISO-8859-1.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch named = charset.match(QString::fromLatin1(contentType));
    if (named.hasMatch()) {
        QStringDecoder decoder(named.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

extern "C" Q_DECL_EXPORT InternetTransfer *tarvelinCreateTransfer(QObject *parent)
{
    static_assert(std::is_same_v<decltype(&tarvelinCreateTransfer), WebEngineModule::CreateTransferFunction>);
    return new NetworkTransfer(parent);
}
