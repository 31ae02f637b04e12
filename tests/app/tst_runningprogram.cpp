// One running program per user, between real processes: the built program
// is started as a person would start it, offscreen, with its own runtime,
// settings and data folders.
#include "photos/basThumbs.h"
#include "support/EventWait.h"
#include "support/ProgramHome.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <memory>

using TestSupport::waitUntil;

// Paragraphs of a document that takes the program seconds to open.
constexpr int SlowParagraphs = 200000;

class tst_RunningProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void laterStartHandsOverAndEnds();
    void slowOpenIsAnsweredFirst();
    void startAfterAKilledProgramTakesOver();
    void runtimeFolderOpenToOthersGetsNoSocket();

private:
    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &workingFolder);
    QString explorerFolder() const;
    bool answersOnSocket() const { return m_home.answersOnSocket(); }

    TestSupport::ProgramHome m_home;
    QString m_files;
    std::unique_ptr<QProcess> m_first;
};

void tst_RunningProgram::initTestCase()
{
    QVERIFY(m_home.create(QStringLiteral(TARVELIN_EXECUTABLE)));
    m_files = m_home.filePath(QStringLiteral("files"));
    QVERIFY(QDir(m_files).mkpath(QStringLiteral("Fotos")));
    QVERIFY(QDir(m_files).mkpath(QStringLiteral("Otras")));
}

std::unique_ptr<QProcess> tst_RunningProgram::start(const QStringList &arguments, const QString &workingFolder)
{
    return m_home.start(arguments, workingFolder, QProcess::ForwardedErrorChannel);
}

QString tst_RunningProgram::explorerFolder() const
{
    return basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString(),
                              m_home.filePath(QStringLiteral("bin/tarvelin.ini")));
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

void tst_RunningProgram::slowOpenIsAnsweredFirst()
{
    QVERIFY(m_first);
    // Takes the running program far longer to open than a later start waits.
    QFile big(QDir(m_files).filePath(QStringLiteral("enorme.rtf")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 ");
    const QByteArray paragraph = "{\\b Negrita} texto normal {\\i cursiva} y {\\ul subrayado} otra vez\\par\n";
    for (int i = 0; i < SlowParagraphs; ++i)
        big.write(paragraph);
    big.write("}");
    big.close();

    std::unique_ptr<QProcess> second = start({QStringLiteral("enorme.rtf")}, m_files);
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // Had the answer come late, the second start would be a program of its
    // own on the same file, and still running.
    QCOMPARE(m_first->state(), QProcess::Running);
}

void tst_RunningProgram::startAfterAKilledProgramTakesOver()
{
    QVERIFY(m_first);
    m_first->kill();
    QVERIFY(m_first->waitForFinished());
    QVERIFY2(QFile::exists(m_home.socketPath()), "a killed program leaves its socket");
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

void tst_RunningProgram::runtimeFolderOpenToOthersGetsNoSocket()
{
    const QString runtime = m_home.filePath(QStringLiteral("runtime"));
    QVERIFY(QFile::setPermissions(runtime, QFile::Permissions(0x7777)));
    QFile::remove(m_home.socketPath());

    std::unique_ptr<QProcess> first = start({}, m_home.path());
    QVERIFY(first->waitForStarted());
    std::unique_ptr<QProcess> second = start({QStringLiteral("Otras")}, m_files);
    QVERIFY(second->waitForStarted());
    // With nowhere safe to listen, each start is a program of its own.
    QVERIFY2(waitUntil([this] { return explorerFolder() == m_files + QStringLiteral("/Otras"); }),
             qPrintable(explorerFolder()));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
    QVERIFY(!QFile::exists(m_home.socketPath()));
    QCOMPARE(QDir(runtime).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    first->kill();
    second->kill();
    QVERIFY(first->waitForFinished());
    QVERIFY(second->waitForFinished());
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QTEST_GUILESS_MAIN(tst_RunningProgram)
#include "tst_runningprogram.moc"
