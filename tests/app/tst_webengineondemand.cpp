// The web engine is loaded when the first browser opens, not at start: the
// built program is started as a person would start it, offscreen, and what it
// has loaded is read from the system.
#include "support/EventWait.h"
#include "support/ProgramHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using TestSupport::waitUntil;

class tst_WebEngineOnDemand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWithoutTheEngine();
    void firstBrowserLoadsIt();

private:
    std::unique_ptr<QProcess> start(const QStringList &arguments) const;
    QString loadedLibraries() const;
    bool hasChildProcess() const;

    TestSupport::ProgramHome m_home;
    std::unique_ptr<QProcess> m_running;
};

void tst_WebEngineOnDemand::initTestCase()
{
    QVERIFY(m_home.create(QStringLiteral(TARVELIN_EXECUTABLE)));
    QFile page(m_home.filePath(QStringLiteral("files/page.html")));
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

std::unique_ptr<QProcess> tst_WebEngineOnDemand::start(const QStringList &arguments) const
{
    return m_home.start(arguments, m_home.filePath(QStringLiteral("files")));
}

QString tst_WebEngineOnDemand::loadedLibraries() const
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_running->processId()));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

bool tst_WebEngineOnDemand::hasChildProcess() const
{
    const QString parent = QString::number(m_running->processId());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == parent.toLatin1())
            return true;
    }
    return false;
}

void tst_WebEngineOnDemand::startsWithoutTheEngine()
{
    m_running = start({});
    QVERIFY(m_running->waitForStarted());
    // Listening comes after the main window is up.
    QVERIFY2(waitUntil([this] { return m_home.answersOnSocket(); }), "the program does not listen");

    const QString libraries = loadedLibraries();
    QVERIFY(libraries.contains(QLatin1String("libQt6Widgets.so")));
    QVERIFY(libraries.contains(QLatin1String("libtarvelin.so")));
    QVERIFY2(!libraries.contains(QLatin1String("libQt6WebEngineCore.so")), "the web engine is loaded at start");
    QVERIFY(!libraries.contains(QLatin1String("libtarvelin-webengine.so")));
    // Metafiles are read in the helper process; the program never loads their libraries.
    QVERIFY2(!libraries.contains(QLatin1String("libwmf")), "libwmf is loaded");
    QVERIFY2(!libraries.contains(QLatin1String("libemf2svg")), "libemf2svg is loaded");
    // The program's pictures are read as PNG and the style's icons when drawn:
    // no image format plugin, nor the libraries behind them, is loaded.
    QVERIFY2(!libraries.contains(QLatin1String("/imageformats/")), "image format plugins are loaded");
    QVERIFY2(!libraries.contains(QLatin1String("libtiff")), "libtiff is loaded");
    // The printer's paper is asked when a document is first saved or printed.
    QVERIFY2(!libraries.contains(QLatin1String("libcupsprintersupport")), "the print service is asked at start");
    QVERIFY2(!libraries.contains(QLatin1String("libcups.so")), "libcups is loaded");
    // Printers and the print dialog come from a module loaded when first needed.
    QVERIFY2(!libraries.contains(QLatin1String("libQt6PrintSupport.so")), "Qt Print Support is loaded");
    QVERIFY2(!libraries.contains(QLatin1String("libtarvelin-print.so")), "the print module is loaded");
    // The single-instance socket is the program's own; Qt Network and its
    // Kerberos libraries come with the first browser.
    QVERIFY2(!libraries.contains(QLatin1String("libQt6Network.so")), "Qt Network is loaded");
    QVERIFY2(!libraries.contains(QLatin1String("libgssapi_krb5")), "Kerberos is loaded");
    QVERIFY2(!hasChildProcess(), "the web engine's processes run at start");
}

void tst_WebEngineOnDemand::firstBrowserLoadsIt()
{
    QVERIFY(m_running);
    std::unique_ptr<QProcess> later = start({QStringLiteral("page.html")});
    QVERIFY(later->waitForFinished(15000));
    QVERIFY2(later->exitStatus() == QProcess::NormalExit && later->exitCode() == 0,
             later->readAllStandardError().constData());

    QVERIFY2(waitUntil([this] { return loadedLibraries().contains(QLatin1String("libtarvelin-webengine.so")); }, 60000),
             "the page did not open a browser");
    QVERIFY(loadedLibraries().contains(QLatin1String("libQt6WebEngineCore.so")));
    // The engine's own processes start with the first page.
    QVERIFY2(waitUntil([this] { return hasChildProcess(); }, 60000), "the web engine started no process");
    QCOMPARE(m_running->state(), QProcess::Running);
    // Loaded late, the engine draws in software and needs no shared OpenGL
    // contexts: it starts, and its advice to share them is not passed on.
    QVERIFY2(!m_running->readAllStandardError().contains("initialized from a plugin"), "advice passed on");
}

QTEST_GUILESS_MAIN(tst_WebEngineOnDemand)
#include "tst_webengineondemand.moc"
