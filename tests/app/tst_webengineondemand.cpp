// The web engine is loaded when the first browser opens, not at start: the
// built program is started as a person would start it, offscreen, and what it
// has loaded is read from the system.
#include "app/ArgumentOpener.h"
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

template<typename Done>
bool waitUntil(Done done, int timeoutMs = 60000)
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

class tst_WebEngineOnDemand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWithoutTheEngine();
    void firstBrowserLoadsIt();

private:
    std::unique_ptr<QProcess> start(const QStringList &arguments);
    bool answersOnSocket() const;
    QString loadedLibraries() const;

    QTemporaryDir m_home;
    QString m_program;
    std::unique_ptr<QProcess> m_running;
};

void tst_WebEngineOnDemand::initTestCase()
{
    QVERIFY(m_home.isValid());
    QDir home(m_home.path());
    for (const char *folder : {"bin", "runtime", "config", "data", "files"})
        QVERIFY(home.mkpath(QLatin1String(folder)));
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_program = home.filePath(QStringLiteral("bin/tarvelin"));
    QVERIFY(QFile::copy(QStringLiteral(TARVELIN_EXECUTABLE), m_program));
    QFile page(home.filePath(QStringLiteral("files/page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Local</title></head><body>Hola</body></html>");
}

void tst_WebEngineOnDemand::cleanupTestCase()
{
    if (m_running) {
        m_running->kill();
        m_running->waitForFinished();
    }
}

std::unique_ptr<QProcess> tst_WebEngineOnDemand::start(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_home.filePath(QStringLiteral("files")));
    process->start(m_program, arguments);
    return process;
}

bool tst_WebEngineOnDemand::answersOnSocket() const
{
    QLocalSocket socket;
    socket.connectToServer(m_home.filePath(QStringLiteral("runtime/%1-%2.socket")
                                               .arg(QLatin1String(ArgumentOpener::InstanceName))
                                               .arg(::getuid())));
    return socket.waitForConnected(1000);
}

QString tst_WebEngineOnDemand::loadedLibraries() const
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_running->processId()));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

void tst_WebEngineOnDemand::startsWithoutTheEngine()
{
    m_running = start({});
    QVERIFY(m_running->waitForStarted());
    // Listening comes after the main window is up.
    QVERIFY2(waitUntil([this] { return answersOnSocket(); }), "the program does not listen");

    const QString libraries = loadedLibraries();
    QVERIFY(libraries.contains(QLatin1String("libQt6Widgets.so")));
    QVERIFY(libraries.contains(QLatin1String("libtarvelin.so")));
    QVERIFY2(!libraries.contains(QLatin1String("libQt6WebEngineCore.so")), "the web engine is loaded at start");
    QVERIFY(!libraries.contains(QLatin1String("libtarvelin-webengine.so")));
}

void tst_WebEngineOnDemand::firstBrowserLoadsIt()
{
    QVERIFY(m_running);
    std::unique_ptr<QProcess> later = start({QStringLiteral("page.html")});
    QVERIFY(later->waitForFinished(15000));
    QVERIFY2(later->exitStatus() == QProcess::NormalExit && later->exitCode() == 0, later->readAllStandardError().constData());

    QVERIFY2(waitUntil([this] { return loadedLibraries().contains(QLatin1String("libtarvelin-webengine.so")); }),
             "the page did not open a browser");
    QVERIFY(loadedLibraries().contains(QLatin1String("libQt6WebEngineCore.so")));
    // The engine's own processes start with the first page.
    QVERIFY2(waitUntil([this] {
                 QProcess children;
                 children.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(m_running->processId())});
                 children.waitForFinished();
                 return !children.readAllStandardOutput().trimmed().isEmpty();
             }),
             "the web engine started no process");
    QCOMPARE(m_running->state(), QProcess::Running);
    // Loaded late, the engine still finds the shared OpenGL contexts it needs.
    QVERIFY2(!m_running->readAllStandardError().contains("initialized from a plugin"), "contexts not shared");
}

QTEST_GUILESS_MAIN(tst_WebEngineOnDemand)
#include "tst_webengineondemand.moc"
