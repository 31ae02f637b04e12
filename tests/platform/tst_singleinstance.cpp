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

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Every SingleInstance here uses this name, so listener and client compute the same socket path.
const QString Name = QStringLiteral("prueba");

// handOver blocks waiting for an answer that the listener sends from the main thread's event loop,
// so the call must run on another thread or each would wait on the other.
QFuture<bool> handOverFromAnotherThread(const QStringList &arguments)
{
    return QtConcurrent::run([arguments] { return SingleInstance(Name).handOver(arguments); });
}

// What a client that writes raw bytes hears back: the answer, or nothing
// when the listener drops it.
QFuture<QByteArray> sendFromAnotherThread(const QString &path, const QByteArray &bytes)
{
    // "not connected" marks a failed connection, so an empty result can only mean the listener
    // closed or stayed silent. Reads continue while the socket stays connected, up to 10 seconds
    // per wait.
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

// Builds the four-byte big-endian length prefix; header(3) gives the bytes 00 00 00 03.
QByteArray header(quint32 size)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(size, bytes.data());
    return bytes;
}

// A socket file with nobody behind it, as a program that was killed leaves.
sockaddr_un addressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    return address;
}

// Binding creates the socket file, and closing without listen or unlink leaves it on disk with
// nothing accepting. Returns true only if the file is there.
bool makeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A child process that listens on path as the user nobody, writes "L" to
// report once it listens, then whatever a client sends it. Only root can
// make it.
pid_t listenAsAnotherUser(const QString &path, int report)
{
    const sockaddr_un address = addressOf(path);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Bound as root inside the private folder; the credentials the other
    // end sees are those of listen().
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 || ::setgid(65534) != 0
        || ::setuid(65534) != 0 || ::listen(fd, 4) != 0 || ::write(report, "L", 1) != 1)
        ::_exit(1);
    // Only the first client is served; when it closes, read returns 0 and the child exits.
    const int client = ::accept(fd, nullptr, nullptr);
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(client, buffer, sizeof(buffer))) > 0) {
        if (::write(report, buffer, size_t(got)) != got || ::write(client, "\1", 1) != 1)
            ::_exit(1);
    }
    ::_exit(0);
}

// A child process that opens count idle connections to path, reports that
// to report, and then goes on closing its oldest and opening new ones until
// holdMs have passed. It allocates nothing: the parent has threads.
pid_t flood(const QString &path, int count, int holdMs, int report)
{
    const sockaddr_un address = addressOf(path);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Raises the soft file limit to the hard one so the child can hold count sockets at once.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // Static storage needs no allocation after fork; its 4096 slots bound count.
    static int open[4096];
    int made = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    while (std::chrono::steady_clock::now() < end) {
        // Non-blocking, so a connect the listener cannot take at once fails right away and is
        // retried after 1 ms.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (made >= count)
            ::close(open[made % count]);
        open[made % count] = fd;
        if (++made == count && ::write(report, &made, sizeof(made)) != sizeof(made))
            ::_exit(1);
    }
    ::_exit(0);
}

// Reads until end of file or an error; used after every writer of the pipe has closed it, so it
// returns.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0)
        bytes.append(buffer, got);
    return bytes;
}

} // namespace

// m_runtime is the XDG_RUNTIME_DIR for the whole run.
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
    void answerComesBeforeASlowOpen();
    void untrustedRuntimeFolderGetsNoSocket_data();
    void untrustedRuntimeFolderGetsNoSocket();
    void peerOfAnotherUserIsRefused_data();
    void peerOfAnotherUserIsRefused();
    void listenerOfAnotherUserGetsNothing();
    void connectionFloodLeavesTheListenerListening();

private:
    QTemporaryDir m_runtime;
};

void tst_SingleInstance::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    // The socket path is built inside XDG_RUNTIME_DIR, as socketIsUserOnlyInRuntimeFolder checks,
    // so it must be set before any instance is made.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void tst_SingleInstance::cleanup()
{
    // Reset after every test because untrustedRuntimeFolderGetsNoSocket changes or unsets it; any
    // socket file left behind is then removed so the next listen starts clean.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QLocalServer::removeServer(SingleInstance(Name).socketPath());
}

void tst_SingleInstance::socketIsUserOnlyInRuntimeFolder()
{
    SingleInstance server(Name);
    // The file name carries the real user id, so two users sharing one folder get different
    // sockets.
    QCOMPARE(server.socketPath(), m_runtime.filePath(QStringLiteral("prueba-%1.socket").arg(::getuid())));
    QVERIFY(server.listen());
    const QFileInfo socket(server.socketPath());
    QVERIFY(socket.exists());
    QCOMPARE(socket.ownerId(), uint(::getuid()));
    QVERIFY(socket.permissions() & QFile::WriteOwner);
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // No group or other permission bit may be set, leaving the socket to its owner.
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
    // MaxMessageBytes - 1 characters plus the item's closing zero byte fill the limit exactly; the
    // "one byte over" row adds one more.
    QTest::newRow("largest message allowed") << QStringList{QString(SingleInstance::MaxMessageBytes - 1, u'a')};
}

void tst_SingleInstance::argumentsReachTheListener()
{
    QFETCH(QStringList, arguments);
    SingleInstance server(Name);
    QVERIFY(server.listen());
    QSignalSpy received(&server, &SingleInstance::argumentsReceived);

    const QFuture<bool> handedOver = handOverFromAnotherThread(arguments);
    // QTRY keeps the main thread's event loop running, which the listener needs to answer.
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    QVERIFY(handedOver.result());
    // The signal carries all arguments as one QStringList, compared item by item with empty items
    // and line breaks included.
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toStringList(), arguments);
}

void tst_SingleInstance::nobodyListening()
{
    // With no listener handOver returns false, telling the later start to run on its own.
    QVERIFY(!SingleInstance(Name).handOver({QStringLiteral("/tmp/x.txt")}));
}

void tst_SingleInstance::staleSocketIsReplaced()
{
    SingleInstance server(Name);
    // The stale file makes the socket path exist; a handover to it must still fail, and listen
    // must then take the path over.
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
    // A second listen on the same name fails while the first is listening, and handovers still
    // reach the first.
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
    // A plain QLocalServer accepts but never replies, so handOver must give up and return false.
    QVERIFY(silent.listen(SingleInstance(Name).socketPath()));
    QVERIFY(!SingleInstance(Name).handOver({QStringLiteral("/tmp/x.txt")}));
}

// Each row is raw bytes a client may send; the listener must end the exchange without an answer or
// a signal.
void tst_SingleInstance::malformedMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one byte over the limit")
        << header(SingleInstance::MaxMessageBytes + 1) + QByteArray(SingleInstance::MaxMessageBytes, 'a') + '\0';
    // The largest length a four-byte header can hold.
    QTest::newRow("size near 4 GiB") << header(0xffffffffu);
    QTest::newRow("item not ended") << header(3) + QByteArray("abc");
    // Sends four of the 100 announced bytes and then stops.
    QTest::newRow("shorter than announced") << header(100) + QByteArray("abc", 4);
    // Only two of the four header bytes.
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
    // Empty means no answer came; "not connected" would show the client never reached the
    // listener.
    QCOMPARE(answer.result(), QByteArray());
    QCOMPARE(received.count(), 0);

    // The listener still takes a proper message afterwards.
    const QFuture<bool> handedOver = handOverFromAnotherThread({QStringLiteral("/tmp/ok.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    QVERIFY(handedOver.result());
    QTRY_COMPARE(received.count(), 1);
}

void tst_SingleInstance::answerComesBeforeASlowOpen()
{
    SingleInstance server(Name);
    QVERIFY(server.listen());
    QStringList opened;
    // Holds the event loop well past the later start's patience, as a huge
    // file does.
    connect(&server, &SingleInstance::argumentsReceived, this, [&opened](const QStringList &arguments) {
        // Sleeping twice the answer timeout inside the slot means the answer must already be on
        // its way before the signal is handled, or the later start would give up.
        std::this_thread::sleep_for(std::chrono::milliseconds(SingleInstance::AnswerTimeoutMs * 2));
        opened += arguments;
    });

    const QFuture<bool> handedOver = handOverFromAnotherThread({QStringLiteral("/tmp/enorme.rtf")});
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 20000);
    QVERIFY2(handedOver.result(), "the later start did not hear the answer and would open a second program");
    QTRY_COMPARE(opened, QStringList{QStringLiteral("/tmp/enorme.rtf")});
}

void tst_SingleInstance::untrustedRuntimeFolderGetsNoSocket_data()
{
    // folder: empty leaves XDG_RUNTIME_DIR unset; a name with a mode is made
    // in a fresh folder with that mode; otherwise it is used as it is.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("link");
    QTest::newRow("unset") << QString() << -1 << false << false;
    QTest::newRow("relative") << QStringLiteral("runtime") << -1 << false << false;
    // /tmp and the missing path are used as they are, not created.
    QTest::newRow("shared temporary folder") << QStringLiteral("/tmp") << -1 << false << false;
    QTest::newRow("missing") << QStringLiteral("/nonexistent/runtime") << -1 << false << false;
    // The rows with a mode show that a folder open to group or others, owned by someone else, or
    // reached through a symbolic link is refused. The last two are refused even though the real
    // folder has mode 0700.
    QTest::newRow("open to everyone") << QStringLiteral("abierta") << 0777 << false << false;
    QTest::newRow("sticky and open, as /tmp") << QStringLiteral("compartida") << 01777 << false << false;
    QTest::newRow("group may write") << QStringLiteral("grupo") << 0770 << false << false;
    QTest::newRow("others may enter") << QStringLiteral("paso") << 0701 << false << false;
    QTest::newRow("another user's") << QStringLiteral("ajena") << 0700 << true << false;
    QTest::newRow("link to a private folder") << QStringLiteral("enlace") << 0700 << false << true;
}

void tst_SingleInstance::untrustedRuntimeFolderGetsNoSocket()
{
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, link);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QString path = folder;
    if (mode >= 0) {
        path = base.filePath(folder);
        // With link, the real folder gets the mode and path becomes a symbolic link to it.
        const QString real = link ? base.filePath(QStringLiteral("real")) : path;
        QVERIFY(QDir().mkdir(real));
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
        if (link)
            QVERIFY(QFile::link(real, path));
        // Giving the folder to user 65534 works only as root; otherwise the row is skipped.
        if (foreign && ::chown(QFile::encodeName(real).constData(), 65534, 65534) != 0)
            QSKIP("Only root can give a folder to another user here.");
    }
    if (path.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    const QDir::Filters all = QDir::System | QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
    // Records the folder's entries to show that nothing, not even a socket file, is created in it.
    const QStringList before = QDir(path).entryList(all);

    SingleInstance server(Name);
    // An empty socket path marks a refused folder; listen and handOver then both fail.
    QCOMPARE(server.socketPath(), QString());
    QVERIFY(!server.listen());
    QVERIFY(!server.handOver({QStringLiteral("/home/ana/secreto.rtf")}));
    // Only folders this test made are listed again, since /tmp may change for other reasons.
    if (path.startsWith(base.path()))
        QCOMPARE(QDir(path).entryList(all), before);
}

void tst_SingleInstance::peerOfAnotherUserIsRefused_data()
{
    // Each end is told to expect a user id nobody here has, so the other
    // end, of this user, stands for a stranger.
    QTest::addColumn<bool>("listenerExpectsStranger");
    QTest::newRow("stranger sends to the listener") << true;
    QTest::newRow("stranger answers a later start") << false;
}

void tst_SingleInstance::peerOfAnotherUserIsRefused()
{
    QFETCH(bool, listenerExpectsStranger);
    constexpr uint Stranger = 54321;
    // The second constructor argument is the user id the instance expects at the other end.
    SingleInstance server(Name, listenerExpectsStranger ? Stranger : uint(::geteuid()));
    QVERIFY(server.listen());
    QSignalSpy received(&server, &SingleInstance::argumentsReceived);

    const uint senderExpects = listenerExpectsStranger ? uint(::geteuid()) : Stranger;
    const QFuture<bool> handedOver = QtConcurrent::run(
        [senderExpects] { return SingleInstance(Name, senderExpects).handOver({QStringLiteral("/home/ana/a.rtf")}); });
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 10000);
    // A mismatch on either end makes handOver fail; the short wait gives a late signal time to
    // arrive before its absence is checked.
    QVERIFY(!handedOver.result());
    QTest::qWait(100);
    QCOMPARE(received.count(), 0);

    // The same user is still served.
    if (listenerExpectsStranger)
        return;
    const QFuture<bool> fromUs = handOverFromAnotherThread({QStringLiteral("/home/ana/b.rtf")});
    QTRY_VERIFY_WITH_TIMEOUT(fromUs.isFinished(), 10000);
    QVERIFY(fromUs.result());
    QTRY_COMPARE(received.count(), 1);
}

void tst_SingleInstance::listenerOfAnotherUserGetsNothing()
{
    if (::geteuid() != 0)
        QSKIP("Only root can start a listener of another user here.");
    int report[2];
    QCOMPARE(::pipe(report), 0);
    const pid_t child = listenAsAnotherUser(SingleInstance(Name).socketPath(), report[1]);
    ::close(report[1]);
    char listening = 0;
    // Blocks until the child writes 'L'; if it failed instead, its copy of the pipe closes on exit
    // and read returns 0.
    QCOMPARE(::read(report[0], &listening, 1), ssize_t(1));
    QCOMPARE(listening, 'L');

    // The client must refuse a listener run by another user; the report pipe then shows that none
    // of the message reached the child.
    QVERIFY(!SingleInstance(Name).handOver({QStringLiteral("/home/ana/secreto.rtf")}));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Not even the message reached it.
    QCOMPARE(readAll(report[0]), QByteArray());
    ::close(report[0]);
}

void tst_SingleInstance::connectionFloodLeavesTheListenerListening()
{
    SingleInstance server(Name);
    QVERIFY(server.listen());
    QSignalSpy received(&server, &SingleInstance::argumentsReceived);
    int report[2];
    QCOMPARE(::pipe(report), 0);
    ::fcntl(report[0], F_SETFL, O_NONBLOCK);
    // More idle connections than a process may hold files by default.
    constexpr int Count = 1500;
    // The child keeps 1500 idle connections open for 20 seconds, closing the oldest as it opens
    // new ones.
    const pid_t child = flood(server.socketPath(), Count, 20000, report[1]);
    ::close(report[1]);

    int made = 0;
    int mostOpen = 0;
    // Each call samples the server's open connection count and, until the child's report arrives,
    // tries a non-blocking read of it. QTRY calls it repeatedly and runs the event loop in
    // between, so the server keeps accepting.
    const auto floodReported = [&] {
        mostOpen = std::max(mostOpen, server.openConnections());
        if (made == 0 && ::read(report[0], &made, sizeof(made)) != ssize_t(sizeof(made)))
            made = 0;
        return made > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(floodReported(), 30000);
    QCOMPARE(made, Count);
    QVERIFY(server.isListening());
    // The server must keep its simultaneous connections at or below MaxOpenConnections however
    // many the child opens; the sampled peak is printed on failure.
    QVERIFY2(mostOpen <= SingleInstance::MaxOpenConnections, qPrintable(QString::number(mostOpen)));

    // While the flood goes on, a later start still gets through.
    const QFuture<bool> handedOver = handOverFromAnotherThread({QStringLiteral("/tmp/tras.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(handedOver.isFinished(), 20000);
    // A real handover must still succeed while idle connections keep arriving.
    QVERIFY(handedOver.result());
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toStringList(), QStringList{QStringLiteral("/tmp/tras.txt")});
    QVERIFY(server.isListening());
    // The socket file must still be on disk, so later starts can still find the listener.
    QVERIFY(QFileInfo::exists(server.socketPath()));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(report[0]);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
