#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program per user. The first start listens on a local socket
// in the user's runtime folder that only this user may open; a later start
// hands its arguments over that socket and ends.
//
// A message is a 32-bit big-endian byte count followed by that many bytes:
// the arguments in UTF-8, each ended by a NUL. The listener answers one
// byte once it has taken the message.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // How long a later start waits for the running program to answer.
    static constexpr int AnswerTimeoutMs = 2000;
    // Larger messages are refused unread, so that a peer cannot make the
    // running program allocate without bound.
    static constexpr quint32 MaxMessageBytes = 1024 * 1024;

    // name is the program's; the socket's name adds the user id.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    QString socketPath() const { return m_socketPath; }

    // True when a running program took the arguments.
    bool handOver(const QStringList &arguments);
    // Becomes the running program. False when another one answers on the
    // socket, or when the socket cannot be made user-only.
    bool listen();
    bool isListening() const;

    static QByteArray encode(const QStringList &arguments);

signals:
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnections();
    void readMessage(QLocalSocket *socket);
    bool anotherAnswers() const;

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};
