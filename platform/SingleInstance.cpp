#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int HeaderBytes = sizeof(quint32);
constexpr char Taken = '\1';

bool isUserOnly(const QString &path)
{
    constexpr QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(path);
    return info.exists() && info.ownerId() == ::geteuid() && !(info.permissions() & others);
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

QString socketPathIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("%1-%2.socket").arg(name).arg(::getuid()));
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : SingleInstance(name, uint(::geteuid()), parent)
{ }

SingleInstance::SingleInstance(const QString &name, uint peerUser, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPathIn(trustedRuntimeFolder(), name))
    , m_peerUser(peerUser)
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::trustedRuntimeFolder()
{
    // Without a runtime folder of its own Qt would make one under the
    // shared temporary folder; that is not taken.
    const QString configured = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (configured.isEmpty() || QDir::isRelativePath(configured))
        return QString();
    struct stat info = {};
    if (::lstat(QFile::encodeName(configured).constData(), &info) != 0)
        return QString();
    // A link could be turned elsewhere; the folder itself must be this
    // user's and closed to everyone else.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700)
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir::cleanPath(folder) == QDir::cleanPath(configured) ? folder : QString();
}

QByteArray SingleInstance::encode(const QStringList &arguments)
{
    QByteArray payload;
    for (const QString &argument : arguments)
        payload += argument.toUtf8() + '\0';
    QByteArray message(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    return message + payload;
}

bool SingleInstance::isPeerTrusted(const QLocalSocket &socket) const
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return size == sizeof(peer) && peer.uid == m_peerUser;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    if (m_socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    // The paths go to nobody but this user's own program.
    if (!isPeerTrusted(socket))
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
    if (m_socketPath.isEmpty())
        return false;
    if (QFileInfo::exists(m_socketPath)) {
        if (anotherAnswers())
            return false;
        // Left behind by a program that did not end normally.
        QLocalServer::removeServer(m_socketPath);
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(MaxOpenConnections);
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
        if (!isPeerTrusted(*socket)) {
            drop(socket);
            continue;
        }
        if (m_open.size() >= MaxOpenConnections)
            drop(m_open.takeFirst());
        take(socket);
    }
}

void SingleInstance::take(QLocalSocket *socket)
{
    m_open.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_open.removeOne(socket); });
    socket->setReadBufferSize(HeaderBytes + MaxMessageBytes);
    // A peer that connects and never finishes its message is dropped.
    QTimer::singleShot(AnswerTimeoutMs, socket, [socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A later start sends its message right after connecting: taken now, it
    // is answered before newer connections can push it out.
    socket->waitForReadyRead(0);
    readMessage(socket);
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
    // The answer leaves now: an open that holds the event loop for a while
    // must not keep it in the buffer until the later start has given up
    // waiting and become a second program on the same files.
    socket->putChar(Taken);
    socket->flush();
    socket->disconnectFromServer();
    // Opening may show a message box and its event loop; the socket's own
    // handler has returned by then.
    QMetaObject::invokeMethod(
        this, [this, arguments] { emit argumentsReceived(arguments); }, Qt::QueuedConnection);
}
