// One running program per user, between real processes: the built program
// is started as a person would start it, offscreen, with its own runtime,
// settings and data folders.
#include "app/ArgumentOpener.h"
#include "photos/basThumbs.h"
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// Polls until done() holds or the deadline passes, running the event loop in between.
template<typename Done>
bool waitUntil(Done done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class tst_RunningProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laterStartHandsOverAndEnds();
    void startAfterAKilledProgramTakesOver();

private:
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &workingFolder);
    QString socketPath() const;
    QString explorerFolder() const;
    bool answersOnSocket() const;

    QTemporaryDir m_home;
    QString m_program;
    QString m_files;
    std::unique_ptr<QProcess> m_first;
};

void tst_RunningProgram::initTestCase()
{
    QVERIFY(m_home.isValid());
    QDir home(m_home.path());
    for (const char *folder : {"bin", "runtime", "config", "data", "files/Fotos", "files/Otras"})
        QVERIFY(home.mkpath(QLatin1String(folder)));
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A copy of its own keeps the program's files (the photo explorer's INI
    // file beside it) apart from the build.
    m_program = home.filePath(QStringLiteral("bin/tarvelin"));
    QVERIFY(QFile::copy(QStringLiteral(TARVELIN_EXECUTABLE), m_program));
    m_files = home.filePath(QStringLiteral("files"));
}

std::unique_ptr<QProcess> tst_RunningProgram::start(const QStringList &arguments, const QString &workingFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingFolder);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(m_program, arguments);
    return process;
}

QString tst_RunningProgram::socketPath() const
{
    return m_home.filePath(QStringLiteral("runtime/%1-%2.socket").arg(QLatin1String(ArgumentOpener::InstanceName)).arg(::getuid()));
}

QString tst_RunningProgram::explorerFolder() const
{
    return basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString(),
                              m_home.filePath(QStringLiteral("bin/tarvelin.ini")));
}

bool tst_RunningProgram::answersOnSocket() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    return socket.waitForConnected(1000);
}

void tst_RunningProgram::laterStartHandsOverAndEnds()
{
    // Started elsewhere than the later starts, which name their files relative to their own folder.
    m_first = start({}, m_home.path());
    QVERIFY(m_first->waitForStarted());
    QVERIFY2(waitUntil([this] { return answersOnSocket(); }), "the first start does not listen");

    std::unique_ptr<QProcess> second = start({QStringLiteral("Fotos")}, m_files);
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The running program opened the folder, named from the second start's folder.
    QVERIFY2(waitUntil([this] { return explorerFolder() == m_files + QStringLiteral("/Fotos"); }),
             qPrintable(explorerFolder()));
    QCOMPARE(m_first->state(), QProcess::Running);
}

void tst_RunningProgram::startAfterAKilledProgramTakesOver()
{
    QVERIFY(m_first);
    m_first->kill();
    QVERIFY(m_first->waitForFinished());
    QVERIFY2(QFile::exists(socketPath()), "a killed program leaves its socket");
    QVERIFY(!answersOnSocket());

    std::unique_ptr<QProcess> third = start({QStringLiteral("Otras")}, m_files);
    QVERIFY(third->waitForStarted());
    QVERIFY2(waitUntil([this] { return explorerFolder() == m_files + QStringLiteral("/Otras"); }),
             qPrintable(explorerFolder()));
    QVERIFY2(waitUntil([this] { return answersOnSocket(); }), "the new start does not listen");
    QCOMPARE(third->state(), QProcess::Running);

    // It is now the one that later starts hand over to.
    std::unique_ptr<QProcess> fourth = start({QStringLiteral("Fotos")}, m_files);
    QVERIFY(fourth->waitForFinished(15000));
    QCOMPARE(fourth->exitCode(), 0);
    QVERIFY(waitUntil([this] { return explorerFolder() == m_files + QStringLiteral("/Fotos"); }));
    QCOMPARE(third->state(), QProcess::Running);
    third->kill();
    QVERIFY(third->waitForFinished());
}

QTEST_GUILESS_MAIN(tst_RunningProgram)
#include "tst_runningprogram.moc"
