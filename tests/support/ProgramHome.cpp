/*
 * Gives a test a private copy of the program to run as a separate process, with its own bin,
 * runtime, settings and data folders inside a temporary folder. create() must succeed before
 * start() is useful, since start() runs the copy that create() placed in bin/. The XDG variables
 * point the started program at those folders, and socketPath() names the file the running program
 * listens on inside runtime/.
 */
#include "support/ProgramHome.h"

#include "app/ArgumentOpener.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <unistd.h>

namespace TestSupport {

bool ProgramHome::create(const QString &executable)
{
    // An invalid temporary folder means there is nowhere to build the home.
    if (!m_dir.isValid())
        return false;
    QDir home(m_dir.path());
    for (const char *folder : {"bin", "runtime", "config", "data", "files"}) {
        if (!home.mkpath(QLatin1String(folder)))
            return false;
    }
    // The XDG rules want the runtime folder open to its owner only, so its access is set to owner
    // read, write and execute. QFile::copy does not overwrite, so a second create() on the same
    // home fails here.
    return QFile::setPermissions(filePath(QStringLiteral("runtime")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
           && QFile::copy(executable, filePath(QStringLiteral("bin/tarvelin")));
}

std::unique_ptr<QProcess> ProgramHome::start(const QStringList &arguments, const QString &workingFolder,
                                             QProcess::ProcessChannelMode channels) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), filePath(QStringLiteral("data")));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingFolder);
    process->setProcessChannelMode(channels);
    // Returns as soon as the start is asked for. The caller waits for the process, and destroying
    // the returned QProcess while it still runs kills it.
    process->start(filePath(QStringLiteral("bin/tarvelin")), arguments);
    return process;
}

QString ProgramHome::socketPath() const
{
    // The user id keeps the names of different users apart; for user 1000 this is
    // runtime/<InstanceName>-1000.socket.
    return filePath(
        QStringLiteral("runtime/%1-%2.socket").arg(QLatin1String(ArgumentOpener::InstanceName)).arg(::getuid()));
}

bool ProgramHome::answersOnSocket() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // Waits at most one second for a running instance to accept the connection.
    return socket.waitForConnected(1000);
}

} // namespace TestSupport
