// The hand-over between a later start and the running program, both ends in
// this process; the client side runs on a worker thread, as it blocks.
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QFuture>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Name = QStringLiteral("prueba");

QFuture<bool> handOverFromAnotherThread(const QStringList &arguments)
{
    return QtConcurrent::run([arguments] { return SingleInstance(Name).handOver(arguments); });
}

// What a client that writes raw bytes hears back: the answer, or nothing
// when the listener drops it.
QFuture<QByteArray> sendFromAnotherThread(const QString &path, const QByteArray &bytes)
{
    return QtConcurrent::run([path, bytes]() -> QByteArray {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000))
            return QByteArray("not connected");
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(10000))
            answer += socket.readAll();
        return answer + socket.readAll();
    });
}

QByteArray header(quint32 size)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(size, bytes.data());
    return bytes;
}

// A socket file with nobody behind it, as a program that was killed leaves.
bool makeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void socketIsUserOnlyInRuntimeFolder();
    void argumentsReachTheListener_data();
    void argumentsReachTheListener();
    void nobodyListening();
    void staleSocketIsReplaced();
    void secondListenerStandsBack();
    void silentListenerIsGivenUp();
    void malformedMessagesAreDropped_data();
    void malformedMessagesAreDropped();

private:
    QTemporaryDir m_runtime;
};

void tst_SingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void tst_SingleInstance::cleanup()
{
    QLocalServer::removeServer(SingleInstance(Name).socketPath());
}

void tst_SingleInstance::socketIsUserOnlyInRuntimeFolder()
{
    SingleInstance server(Name);
    QCOMPARE(server.socketPath(), m_runtime.filePath(QStringLiteral("prueba-%1.socket").arg(::getuid())));
    QVERIFY(server.listen());
    const QFileInfo socket(server.socketPath());
    QVERIFY(socket.exists());
    QCOMPARE(socket.ownerId(), uint(::getuid()));
    QVERIFY(socket.permissions() & QFile::WriteOwner);
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(socket.permissions() & others, QFile::Permissions());
}

void tst_SingleInstance::argumentsReachTheListener_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("one path") << QStringList{"/home/ana/carta.rtf"};
    QTest::newRow("several, with spaces and accents")
        << QStringList{"/tmp/Fotos de verano", "https://example.org/?q=ñandú", "/tmp/página.html"};
    QTest::newRow("new line and empty item") << QStringList{"/tmp/a\nb.txt", "", "/tmp/c.txt"};
    QTest::newRow("long list") << QStringList(500, QStringLiteral("/srv/archivo con un nombre largo.txt"));
    QTest::newRow("largest message allowed") << QStringList{QString(SingleInstance::MaxMessageBytes - 1, u'a')};
}

void tst_SingleInstance::argumentsReachTheListener()
{
    QFETCH(QStringList, arguments);
    SingleInstance server(Name);
    QVERIFY(server.listen());
    QSignalSpy received(&server, &SingleInstance::argumentsReceived);

    const QFuture<bool> handedOver = handOverFromAnotherThread(arguments);
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    QVERIFY(handedOver.result());
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toStringList(), arguments);
}

void tst_SingleInstance::nobodyListening()
{
    QVERIFY(!SingleInstance(Name).handOver({QStringLiteral("/tmp/x.txt")}));
}

void tst_SingleInstance::staleSocketIsReplaced()
{
    SingleInstance server(Name);
    QVERIFY(makeStaleSocket(server.socketPath()));
    QVERIFY(!SingleInstance(Name).handOver({QStringLiteral("/tmp/x.txt")}));

    QVERIFY(server.listen());
    QSignalSpy received(&server, &SingleInstance::argumentsReceived);
    const QFuture<bool> handedOver = handOverFromAnotherThread({QStringLiteral("/tmp/y.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    QVERIFY(handedOver.result());
    QTRY_COMPARE(received.count(), 1);
}

void tst_SingleInstance::secondListenerStandsBack()
{
    SingleInstance first(Name);
    QVERIFY(first.listen());
    SingleInstance second(Name);
    QVERIFY(!second.listen());
    QVERIFY(!second.isListening());

    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    const QFuture<bool> handedOver = handOverFromAnotherThread({QStringLiteral("/tmp/z.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    QVERIFY(handedOver.result());
    QTRY_COMPARE(received.count(), 1);
}

void tst_SingleInstance::silentListenerIsGivenUp()
{
    // Accepts connections but never answers, as a program that hangs.
    QLocalServer silent;
    QVERIFY(silent.listen(SingleInstance(Name).socketPath()));
    QVERIFY(!SingleInstance(Name).handOver({QStringLiteral("/tmp/x.txt")}));
}

void tst_SingleInstance::malformedMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one byte over the limit")
        << header(SingleInstance::MaxMessageBytes + 1) + QByteArray(SingleInstance::MaxMessageBytes, 'a') + '\0';
    QTest::newRow("size near 4 GiB") << header(0xffffffffu);
    QTest::newRow("item not ended") << header(3) + QByteArray("abc");
    QTest::newRow("shorter than announced") << header(100) + QByteArray("abc", 4);
    QTest::newRow("header cut short") << QByteArray("\0\0", 2);
}

void tst_SingleInstance::malformedMessagesAreDropped()
{
    QFETCH(QByteArray, bytes);
    SingleInstance server(Name);
    QVERIFY(server.listen());
    QSignalSpy received(&server, &SingleInstance::argumentsReceived);

    const QFuture<QByteArray> answer = sendFromAnotherThread(server.socketPath(), bytes);
    QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 20000);
    QCOMPARE(answer.result(), QByteArray());
    QCOMPARE(received.count(), 0);

    // The listener still takes a proper message afterwards.
    const QFuture<bool> handedOver = handOverFromAnotherThread({QStringLiteral("/tmp/ok.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    QVERIFY(handedOver.result());
    QTRY_COMPARE(received.count(), 1);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
