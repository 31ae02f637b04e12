#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QSocketNotifier;

// One running program per user. The first start listens on a local socket
// in the user's runtime folder that only this user may open; a later start
// hands its arguments over that socket and ends.
//
// A message is a 32-bit big-endian byte count followed by that many bytes:
// the arguments in UTF-8, each ended by a NUL. The listener answers one
// byte once it has taken the message, and only then opens anything.
//
// There is no single instance when the runtime folder is missing, relative,
// another user's, or open to others: a socket there could be answered or
// read by someone else. Both ends also ask the system who the other one
// is, and talk only to the same user.
//
// The socket is a plain Unix domain socket watched by the event loop, so
// that starting the program does not load Qt Network for it.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // How long a later start waits for the running program to answer.
    static constexpr int AnswerTimeoutMs = 2000;
    // Larger messages are refused unread, so that a peer cannot make the
    // running program allocate without bound.
    static constexpr quint32 MaxMessageBytes = 1024 * 1024;
    // Connections held at once. A new one closes the oldest, so that a flood
    // of idle connections can neither use up the program's file handles nor
    // keep a later start out.
    static constexpr int MaxOpenConnections = 8;

    // name is the program's; the socket's name adds the user id.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    // As above, but talking only to peers of the given user id: lets a test
    // stand for another user.
    SingleInstance(const QString &name, uint peerUser, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Empty when the runtime folder cannot be trusted.
    QString socketPath() const { return m_socketPath; }

    // True when a running program of this user took the arguments.
    bool handOver(const QStringList &arguments);
    // Becomes the running program. False when another one answers on the
    // socket, or when the socket cannot be made user-only.
    bool listen();
    bool isListening() const { return m_listener >= 0; }
    int openConnections() const { return int(m_open.size()); }

    static QByteArray encode(const QStringList &arguments);
    // The runtime folder that XDG_RUNTIME_DIR names, when that is an
    // absolute path to a real folder of this user, closed to everyone else
    // (mode 0700); empty otherwise.
    static QString trustedRuntimeFolder();

signals:
    void argumentsReceived(const QStringList &arguments);

private:
    class Connection;

    void acceptConnections();
    void take(int descriptor);
    void readMessage(Connection *connection);
    void drop(Connection *connection);
    bool isPeerTrusted(int descriptor) const;
    bool anotherAnswers() const;

    QString m_socketPath;
    uint m_peerUser;
    int m_listener = -1;
    QSocketNotifier *m_listenerNotifier = nullptr;
    // Oldest first.
    QList<Connection *> m_open;
};
