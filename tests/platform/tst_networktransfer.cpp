/*
 * Tests NetworkTransfer, whose blocking openUrl returns the body as text, or an empty optional
 * with errorText set. A LocalHttpServer, started once for the whole case, serves fixed pages: one
 * with no body, one of 4096 bytes, and a path that is never answered. Each test makes its own
 * NetworkTransfer. Several tests hook the server's requestReceived signal to act while openUrl is
 * still waiting, which relies on openUrl keeping the event loop running during the wait.
 */
#include "webengine/NetworkTransfer.h"
#include "support/LocalHttpServer.h"

#include <QTemporaryDir>
#include <QTest>

using TestSupport::LocalHttpServer;

class tst_NetworkTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchesBodyAsText_data();
    void fetchesBodyAsText();
    void failsWithoutBody_data();
    void failsWithoutBody();
    void readsLocalFile();
    void silentServerEndsAtTimeLimit();
    void cancelEndsTheWait();
    void secondFetchWhileOneRunsFails();
    void nextFetchWorksAfterFailure();

private:
    LocalHttpServer m_server;
};

void tst_NetworkTransfer::initTestCase()
{
    // Every later test builds its addresses from this server, so it must be listening before any
    // page is added.
    QVERIFY(m_server.listen());
    m_server.addPage(QStringLiteral("/utf8"), QByteArray("<p>Dirección ñ</p>"));
    // The accented letter is a single byte and the charset is named only in the header, so
    // decoding must follow the header.
    m_server.addPage(QStringLiteral("/latin1"), QByteArray("<p>Direcci\xf3n</p>"), "text/html; charset=ISO-8859-1");
    // The header names no charset here, so only the meta tag can make the 0x80 byte come out as
    // the euro sign expected below.
    m_server.addPage(QStringLiteral("/meta"),
                     QByteArray("<html><head><meta charset=\"windows-1252\"></head><body>\x80 5</body></html>"),
                     "text/html");
    m_server.addPage(QStringLiteral("/empty"), QByteArray());
    // 4096 bytes, which is larger than the 1000-byte limit set in the size-limit row.
    m_server.addPage(QStringLiteral("/big"), QByteArray(4096, 'x'));
    // A path the server accepts but never answers, used for the timeout and cancel tests.
    m_server.addSilentPath(QStringLiteral("/silent"));
}

void tst_NetworkTransfer::fetchesBodyAsText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("utf-8 by default") << "/utf8" << QStringLiteral("<p>Dirección ñ</p>");
    QTest::newRow("charset from the header") << "/latin1" << QStringLiteral("<p>Dirección</p>");
    QTest::newRow("charset from the markup")
        << "/meta" << QStringLiteral("<html><head><meta charset=\"windows-1252\"></head><body>€ 5</body></html>");
    // An empty body still counts as success: the optional holds an empty string, not nullopt.
    QTest::newRow("empty body") << "/empty" << QString();
}

void tst_NetworkTransfer::fetchesBodyAsText()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    NetworkTransfer transfer;
    const std::optional<QString> body = transfer.openUrl(m_server.url(path).toString());
    QVERIFY2(body.has_value(), qPrintable(transfer.errorText()));
    QCOMPARE(*body, expected);
    // A successful fetch leaves errorText empty.
    QVERIFY(transfer.errorText().isEmpty());
}

void tst_NetworkTransfer::failsWithoutBody_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint64>("sizeLimit");

    QTest::newRow("not found") << m_server.url(QStringLiteral("/missing")).toString()
                               << NetworkTransfer::DefaultSizeLimit;
    // The 4096-byte body against a 1000-byte limit.
    QTest::newRow("over the size limit") << m_server.url(QStringLiteral("/big")).toString() << qint64(1000);
    // Port 1 on the loopback address is expected to have no listener, so connecting fails.
    QTest::newRow("nobody listening") << QStringLiteral("http://127.0.0.1:1/") << NetworkTransfer::DefaultSizeLimit;
    // Script and ftp addresses must fail. File addresses are accepted (see readsLocalFile), but an
    // endless device and a folder must still end without a body.
    QTest::newRow("script address") << QStringLiteral("javascript:alert(1)") << NetworkTransfer::DefaultSizeLimit;
    QTest::newRow("ftp address") << QStringLiteral("ftp://127.0.0.1/") << NetworkTransfer::DefaultSizeLimit;
    QTest::newRow("empty address") << QString() << NetworkTransfer::DefaultSizeLimit;
    QTest::newRow("endless device") << QStringLiteral("file:///dev/zero") << NetworkTransfer::DefaultSizeLimit;
    QTest::newRow("folder") << QStringLiteral("file:///tmp") << NetworkTransfer::DefaultSizeLimit;
}

void tst_NetworkTransfer::failsWithoutBody()
{
    QFETCH(QString, address);
    QFETCH(qint64, sizeLimit);

    NetworkTransfer transfer;
    transfer.setSizeLimit(sizeLimit);
    QCOMPARE(transfer.openUrl(address), std::nullopt);
    QVERIFY(!transfer.errorText().isEmpty());
    // isRunning must be false after every failure, so no transfer is left open.
    QVERIFY(!transfer.isRunning());
}

void tst_NetworkTransfer::readsLocalFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("page.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body>local</body></html>");
    file.close();

    NetworkTransfer transfer;
    // A bare local path, with no file: scheme, is also accepted.
    QCOMPARE(transfer.openUrl(file.fileName()), QStringLiteral("<html><body>local</body></html>"));
}

void tst_NetworkTransfer::silentServerEndsAtTimeLimit()
{
    NetworkTransfer transfer;
    // The silent path never answers, so only the 300 ms timeout can end the wait; the short value
    // keeps the test quick.
    transfer.setTimeout(300);
    QCOMPARE(transfer.openUrl(m_server.url(QStringLiteral("/silent")).toString()), std::nullopt);
    QVERIFY(!transfer.errorText().isEmpty());
    QVERIFY(!transfer.isRunning());
}

void tst_NetworkTransfer::cancelEndsTheWait()
{
    NetworkTransfer transfer;
    // The server's signal fires while openUrl is still blocked, so cancel() is called from inside
    // that wait.
    const auto connection = connect(&m_server, &LocalHttpServer::requestReceived, &transfer, [&](const QString &path) {
        if (path == u"/silent")
            transfer.cancel();
    });
    QCOMPARE(transfer.openUrl(m_server.url(QStringLiteral("/silent")).toString()), std::nullopt);
    disconnect(connection);
    // Cancelling must leave this exact message.
    QCOMPARE(transfer.errorText(), QStringLiteral("The transfer was cancelled"));
}

void tst_NetworkTransfer::secondFetchWhileOneRunsFails()
{
    NetworkTransfer transfer;
    // Starts out non-empty, so the final comparison proves the nested openUrl ran and returned
    // nullopt.
    std::optional<QString> inner = QStringLiteral("not run");
    const auto connection = connect(&m_server, &LocalHttpServer::requestReceived, &transfer, [&](const QString &path) {
        if (path != u"/silent")
            return;
        // A second openUrl on the same object while the first still waits must fail at once;
        // cancel then ends the outer wait.
        inner = transfer.openUrl(m_server.url(QStringLiteral("/utf8")).toString());
        transfer.cancel();
    });
    QCOMPARE(transfer.openUrl(m_server.url(QStringLiteral("/silent")).toString()), std::nullopt);
    disconnect(connection);
    QCOMPARE(inner, std::nullopt);
}

void tst_NetworkTransfer::nextFetchWorksAfterFailure()
{
    NetworkTransfer transfer;
    // The first fetch times out. Restoring the default timeout shows the same object can fetch
    // again, and that a success clears the earlier errorText.
    transfer.setTimeout(300);
    QCOMPARE(transfer.openUrl(m_server.url(QStringLiteral("/silent")).toString()), std::nullopt);
    transfer.setTimeout(NetworkTransfer::DefaultTimeoutMs);
    QCOMPARE(transfer.openUrl(m_server.url(QStringLiteral("/utf8")).toString()), QStringLiteral("<p>Dirección ñ</p>"));
    QVERIFY(transfer.errorText().isEmpty());
}

QTEST_MAIN(tst_NetworkTransfer)
#include "tst_networktransfer.moc"
