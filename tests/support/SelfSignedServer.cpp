/*
 * Serves one fixed page over HTTPS from a Python process, under a certificate that openssl makes
 * for each server. start() writes the page, key and certificate into a temporary folder, then
 * launches the script and reads the port it chose from its first output line. url() builds
 * addresses on that port, and the destructor ends the process. error() holds the reason for the
 * last step that failed.
 */
#include "support/SelfSignedServer.h"

#include <QDeadlineTimer>
#include <QFile>

namespace TestSupport {

namespace {

// The arguments are, in order, the certificate, the key and the page file. Port 0 lets the system
// pick a free port, which is printed and flushed at once so the parent can read it. Silencing
// log_message keeps request logs out of stderr, which start() reads for errors.
const char ServerScript[] = R"(
import http.server, ssl, sys
page = open(sys.argv[3], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

} // namespace

SelfSignedServer::SelfSignedServer(const QByteArray &page)
    : m_page(page)
{ }

SelfSignedServer::~SelfSignedServer()
{
    // Also runs when start() failed or was never called. kill() then has nothing to stop, and
    // waitForFinished returns at once.
    m_server.kill();
    m_server.waitForFinished();
}

bool SelfSignedServer::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Counts as success only for a normal exit with code 0 within sixty seconds. Any other outcome
    // keeps the program's stderr as the reason.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
    return false;
}

bool SelfSignedServer::start()
{
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    const QString certificate = m_dir.filePath(QStringLiteral("cert.pem"));
    const QString page = m_dir.filePath(QStringLiteral("page.html"));
    QFile pageFile(page);
    // A short write counts as a failure too, so the server never sends a truncated page.
    if (!pageFile.open(QIODevice::WriteOnly) || pageFile.write(m_page) != m_page.size()) {
        m_error = QStringLiteral("cannot write ") + page;
        return false;
    }
    pageFile.close();
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
              QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1")}))
        return false;

    m_server.start(QStringLiteral("python3"),
                   {QStringLiteral("-c"), QLatin1String(ServerScript), certificate, key, page});
    const QDeadlineTimer deadline(30000);
    // Stops on the first full line, when python3 exits, or after thirty seconds, whichever comes
    // first.
    while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_server.waitForReadyRead(100);
    // If no line came, readLine gives an empty line and toInt gives 0. That 0 is also the value
    // before start(), so it marks failure.
    m_port = m_server.readLine().trimmed().toInt();
    if (m_port == 0)
        m_error = QStringLiteral("python3: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
    return m_port != 0;
}

QUrl SelfSignedServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path));
}

} // namespace TestSupport
