#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int HeaderBytes = sizeof(quint32);
constexpr char Taken = '\1';
// Connections the system queues for the listener until it takes them.
constexpr int Backlog = 50;
// How often a later start tries again while the listener's queue is full.
constexpr std::chrono::milliseconds QueueFullRetry(10);

// Closes the descriptor it holds when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    { }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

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

QString socketPathIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("%1-%2.socket").arg(name).arg(::getuid()));
}

// False when the path is too long for a socket address.
bool addressOf(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof(address->sun_path))
        return false;
    *address = {};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// True when the descriptor is ready for events (or has failed, which the
// next read or write tells) before the deadline.
bool waitFor(int descriptor, short events, const QDeadlineTimer &deadline)
{
    pollfd entry{descriptor, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connected socket, or -1 when nobody takes the connection in time.
int connectTo(const QString &path, const QDeadlineTimer &deadline)
{
    sockaddr_un address;
    if (!addressOf(path, &address))
        return -1;
    Descriptor socket(newSocket());
    if (!socket.isValid())
        return -1;
    while (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        // A listener whose queue is full takes the connection once it has room.
        if ((errno != EAGAIN && errno != EINTR) || deadline.hasExpired())
            return -1;
        std::this_thread::sleep_for(QueueFullRetry);
    }
    return socket.release();
}

bool sendAll(int descriptor, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0)
            sent += written;
        else if ((errno != EAGAIN && errno != EINTR) || !waitFor(descriptor, POLLOUT, deadline))
            return false;
    }
    return true;
}

} // namespace

// A later start's connection while the running program reads its message.
class SingleInstance::Connection : public QObject
{
public:
    Connection(int descriptor, QObject *parent)
        : QObject(parent)
        , m_descriptor(descriptor)
        , m_notifier(descriptor, QSocketNotifier::Read)
    { }
    ~Connection() override { close(); }

    int descriptor() const { return m_descriptor; }
    QSocketNotifier *notifier() { return &m_notifier; }
    QByteArray &received() { return m_received; }

    void close()
    {
        if (m_descriptor < 0)
            return;
        m_notifier.setEnabled(false);
        ::close(std::exchange(m_descriptor, -1));
    }

private:
    int m_descriptor;
    QSocketNotifier m_notifier;
    QByteArray m_received;
};

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : SingleInstance(name, uint(::geteuid()), parent)
{ }

SingleInstance::SingleInstance(const QString &name, uint peerUser, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPathIn(trustedRuntimeFolder(), name))
    , m_peerUser(peerUser)
{ }

SingleInstance::~SingleInstance()
{
    if (!isListening())
        return;
    delete m_listenerNotifier;
    ::close(m_listener);
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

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

bool SingleInstance::isPeerTrusted(int descriptor) const
{
    ucred peer = {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return size == sizeof(peer) && peer.uid == m_peerUser;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    if (m_socketPath.isEmpty())
        return false;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    const Descriptor socket(connectTo(m_socketPath, deadline));
    // The paths go to nobody but this user's own program.
    if (!socket.isValid() || !isPeerTrusted(socket.get()) || !sendAll(socket.get(), encode(arguments), deadline))
        return false;
    char answer = 0;
    for (;;) {
        const ssize_t got = ::recv(socket.get(), &answer, 1, 0);
        if (got == 1)
            return answer == Taken;
        if (got == 0 || (errno != EAGAIN && errno != EINTR) || !waitFor(socket.get(), POLLIN, deadline))
            return false;
    }
}

bool SingleInstance::anotherAnswers() const
{
    return Descriptor(connectTo(m_socketPath, QDeadlineTimer(AnswerTimeoutMs))).isValid();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    sockaddr_un address;
    if (m_socketPath.isEmpty() || !addressOf(m_socketPath, &address))
        return false;
    const QByteArray path = QFile::encodeName(m_socketPath);
    if (QFileInfo::exists(m_socketPath)) {
        if (anotherAnswers())
            return false;
        // Left behind by a program that did not end normally.
        ::unlink(path.constData());
    }
    Descriptor socket(newSocket());
    if (!socket.isValid() || ::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
        return false;
    // Nobody can connect before listen(): the socket is closed to others first.
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || !isUserOnly(m_socketPath)
        || ::listen(socket.get(), Backlog) != 0) {
        ::unlink(path.constData());
        return false;
    }
    m_listener = socket.release();
    m_listenerNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!isPeerTrusted(descriptor)) {
            ::close(descriptor);
            continue;
        }
        if (m_open.size() >= MaxOpenConnections)
            drop(m_open.first());
        take(descriptor);
    }
}

void SingleInstance::take(int descriptor)
{
    auto *connection = new Connection(descriptor, this);
    m_open.append(connection);
    // A peer that connects and never finishes its message is dropped.
    QTimer::singleShot(AnswerTimeoutMs, connection, [this, connection] { drop(connection); });
    connect(connection->notifier(), &QSocketNotifier::activated, this, [this, connection] { readMessage(connection); });
    // A later start sends its message right after connecting: taken now, it
    // is answered before newer connections can push it out.
    readMessage(connection);
}

void SingleInstance::drop(Connection *connection)
{
    m_open.removeOne(connection);
    connection->close();
    connection->deleteLater();
}

void SingleInstance::readMessage(Connection *connection)
{
    QByteArray &received = connection->received();
    for (;;) {
        qsizetype wanted = HeaderBytes - received.size();
        if (wanted <= 0) {
            const quint32 size = qFromBigEndian<quint32>(received.constData());
            if (size > MaxMessageBytes) {
                drop(connection);
                return;
            }
            wanted = HeaderBytes + qsizetype(size) - received.size();
        }
        if (wanted == 0)
            break;
        char buffer[4096];
        const ssize_t got =
            ::recv(connection->descriptor(), buffer, size_t(qMin<qsizetype>(wanted, sizeof(buffer))), 0);
        if (got > 0) {
            received.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more for now, or the peer left before its message was whole.
        if (got == 0 || errno != EAGAIN)
            drop(connection);
        return;
    }
    QStringList arguments;
    if (!decode(received.mid(HeaderBytes), &arguments)) {
        drop(connection);
        return;
    }
    // The answer leaves now: an open that holds the event loop for a while
    // must not keep it back until the later start has given up waiting and
    // become a second program on the same files.
    ::send(connection->descriptor(), &Taken, 1, MSG_NOSIGNAL);
    drop(connection);
    // Opening may show a message box and its event loop; the socket's own
    // handler has returned by then.
    QMetaObject::invokeMethod(
        this, [this, arguments] { emit argumentsReceived(arguments); }, Qt::QueuedConnection);
}
