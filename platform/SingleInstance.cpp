#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {

constexpr int HeaderBytes = sizeof(quint32);
constexpr char Taken = '\1';

QString runtimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
}

bool isUserOnly(const QString &path)
{
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(path);
    return info.exists() && info.ownerId() == ::getuid() && !(info.permissions() & others);
}

// Nothing but whole NUL-ended items is a list.
bool decode(const QByteArray &payload, QStringList *arguments)
{
    if (payload.isEmpty())
        return true;
    if (!payload.endsWith('\0'))
        return false;
    for (const QByteArray &item : payload.chopped(1).split('\0'))
        arguments->append(QString::fromUtf8(item));
    return true;
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_socketPath(QDir(runtimeFolder()).filePath(QStringLiteral("%1-%2.socket").arg(name).arg(::getuid())))
{ }

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::encode(const QStringList &arguments)
{
    QByteArray payload;
    for (const QString &argument : arguments)
        payload += argument.toUtf8() + '\0';
    QByteArray message(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    return message + payload;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(encode(arguments));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == Taken;
}

bool SingleInstance::anotherAnswers() const
{
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    return probe.waitForConnected(AnswerTimeoutMs);
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (QFileInfo::exists(m_socketPath)) {
        if (anotherAnswers())
            return false;
        // Left behind by a program that did not end normally.
        QLocalServer::removeServer(m_socketPath);
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath) || !isUserOnly(m_socketPath)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(HeaderBytes + MaxMessageBytes);
        // A peer that connects and never finishes its message is dropped.
        QTimer::singleShot(AnswerTimeoutMs, socket, [socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < HeaderBytes)
        return;
    char header[HeaderBytes];
    socket->peek(header, HeaderBytes);
    const quint32 size = qFromBigEndian<quint32>(header);
    if (size > MaxMessageBytes) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < HeaderBytes + qint64(size))
        return;
    socket->skip(HeaderBytes);
    QStringList arguments;
    if (!decode(socket->read(size), &arguments)) {
        drop(socket);
        return;
    }
    socket->putChar(Taken);
    socket->disconnectFromServer();
    // Opening may show a message box and its event loop; the socket's own
    // handler has returned by then.
    QMetaObject::invokeMethod(
        this, [this, arguments] { emit argumentsReceived(arguments); }, Qt::QueuedConnection);
}
