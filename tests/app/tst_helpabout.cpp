/*
 * Checks the main window's help messages, the about box and the about box's system-information
 * button. initTestCase points PATH at an empty temporary folder for the whole run, so only
 * programs a test writes there can be found. Init installs a RecordingShell through
 * ShellOpen::setInstance, so a request to start a program is recorded and answered with a chosen
 * result rather than run. Each test gets a fresh configuration home and a new main window, and
 * cleanup deletes the window, unregisters the shell and empties the folder.
 */
#include "app/frmAbout.h"
#include "app/frmMain.h"

#include "platform/SettingsStore.h"
#include "platform/ShellOpen.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

namespace {

// Replaces the shell opener for these tests: opening a document always fails, while starting a
// program only records the program and its arguments and then reports startSucceeds.
class RecordingShell : public ShellOpen
{
public:
    bool open(const QString &, const QString &) override { return false; }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &) override
    {
        started.append(program);
        startArguments.append(arguments);
        return startSucceeds;
    }

    QStringList started;
    QList<QStringList> startArguments;
    // Set for each row by systemInformation; it stays true unless the row says the start fails.
    bool startSucceeds = true;
};

// The text the about box must show whenever no system-information program could be started.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

} // namespace

class tst_HelpAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void helpMessages_data();
    void helpMessages();
    void aboutIsModalAndFreshEachTime();
    void aboutLooksAsDesigned();
    void systemInformation_data();
    void systemInformation();
    void getKeyValueReportsMissingValues();

private:
    QTemporaryDir m_pathFolder;
    QByteArray m_savedPath;
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    QPointer<frmMain> m_main;
    RecordingShell m_shell;
};

void tst_HelpAbout::initTestCase()
{
    // Only programs the tests place in this folder can be found on the PATH.
    m_savedPath = qgetenv("PATH");
    qputenv("PATH", m_pathFolder.path().toUtf8());
}

void tst_HelpAbout::cleanupTestCase()
{
    // Puts back the PATH saved in initTestCase.
    qputenv("PATH", m_savedPath);
}

void tst_HelpAbout::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    // Assigning a fresh RecordingShell clears the lists left by earlier tests and resets
    // startSucceeds to true.
    m_shell = RecordingShell();
    // Registered by address; cleanup clears the registration again.
    ShellOpen::setInstance(&m_shell);
    m_main = new frmMain;
    m_main->show();
}

void tst_HelpAbout::cleanup()
{
    delete m_main;
    ShellOpen::setInstance(nullptr);
    // Files a row wrote into the path folder are removed, so a program placed by one row cannot be
    // found by the next.
    for (const QString &name : QDir(m_pathFolder.path()).entryList(QDir::Files))
        QFile::remove(m_pathFolder.filePath(name));
    m_config.reset();
}

// The menu item and the toolbar button show different texts, so each route is checked on its own.
void tst_HelpAbout::helpMessages_data()
{
    QTest::addColumn<bool>("fromToolbar");
    QTest::addColumn<QString>("text");

    QTest::newRow("help menu") << false << "Este Editor y Navegador de Internet es muy fácil de usar";
    QTest::newRow("toolbar button") << true << "El presente Editor y Navegador tiene un uso muy simple";
}

void tst_HelpAbout::helpMessages()
{
    QFETCH(bool, fromToolbar);
    QFETCH(QString, text);

    TestSupport::MessageRecorder recorder;
    if (fromToolbar) {
        auto *toolbar = m_main->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
        QTest::mouseClick(toolbar->widgetForAction(TestSupport::toolbarButton(m_main, QStringLiteral("Help2"))),
                          Qt::LeftButton);
    } else {
        m_main->findChild<QAction *>(QStringLiteral("mnuHelpSearchForHelpOn"))->trigger();
    }

    // Each route must show exactly one information box carrying the window's title.
    QCOMPARE(recorder.messages().size(), 1);
    const TestSupport::MessageRecorder::Message &message = recorder.messages().constFirst();
    QCOMPARE(message.text, text);
    QCOMPARE(message.title, QStringLiteral("Tarvelin (Editor y Browser) Autor: Orvane"));
    QCOMPARE(message.icon, QMessageBox::Information);
}

void tst_HelpAbout::aboutIsModalAndFreshEachTime()
{
    QAction *about = m_main->findChild<QAction *>(QStringLiteral("mnuHelpAbout"));
    // Runs twice, closing the box once with its OK button and once through the window frame. The
    // callback runs while the box is shown, so trigger returns only after the box has closed.
    for (const bool byTitleBar : {false, true}) {
        QPointer<QWidget> shown;
        bool blocksMain = false;
        TestSupport::onNextModal([&](QWidget *modal) {
            shown = modal;
            blocksMain = modal->isModal() && modal->parentWidget() == m_main;
            if (byTitleBar)
                modal->close();
            else
                QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        });
        about->trigger();
        QVERIFY(blocksMain);
        // The box is gone once closed; the next choice makes a new one.
        QVERIFY(shown.isNull());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
}

// The box must have no minimize or maximize buttons and must show these captions and texts.
void tst_HelpAbout::aboutLooksAsDesigned()
{
    frmAbout about(m_main);
    about.show();
    QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(about.windowTitle(), QStringLiteral("Información sobre Tarvelin"));
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(about.findChild<QPushButton *>(QStringLiteral("Command1"))->text(), QStringLiteral("&OK"));
    QCOMPARE(about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->text(),
             QStringLiteral("&Info del Sistema..."));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label4"))->text(),
             QStringLiteral("Tarvelin es un editor de texto que también dispone de otras utilidades como Navegador "
                            "de Internet, Editor de Páginas Web, Explorador de Imágenes, Programador de Utilidades  "
                            "y Reloj.   Es práctico y rápido ."));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Versión 3.0"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label9"))->text(), QStringLiteral("Edición Standard"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Tarvelin"));

    QDir().mkpath(QStringLiteral("/tmp/tarvelin-shots"));
    about.grab().save(QStringLiteral("/tmp/tarvelin-shots/about.png"));
}

// Each row gives a configured program path, a file name to place on PATH, whether that file is
// executable, whether starting succeeds, and what must follow. In "configured program comes
// first", both a configured path and a program on PATH exist, and only the configured path is
// started. In "unknown program on the path", the file is executable but its name is not one the
// lookup accepts, so nothing starts and the message shows.
void tst_HelpAbout::systemInformation_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("onPath");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<bool>("expectStart");
    QTest::addColumn<bool>("expectMessage");

    QTest::newRow("nothing found") << ""
                                   << "" << false << true << false << true;
    QTest::newRow("configured program") << "/opt/info/sysinfo-tool"
                                        << "" << false << true << true << false;
    QTest::newRow("configured program fails to start") << "/opt/info/missing"
                                                       << "" << false << false << true << true;
    QTest::newRow("configured program comes first") << "/opt/info/sysinfo-tool"
                                                    << "hardinfo" << true << true << true << false;
    QTest::newRow("program on the path") << ""
                                         << "hardinfo" << true << true << true << false;
    QTest::newRow("newer program on the path") << ""
                                               << "hardinfo2" << true << true << true << false;
    QTest::newRow("program on the path fails to start") << ""
                                                        << "hardinfo" << true << false << true << true;
    QTest::newRow("file on the path is not a program") << ""
                                                       << "hardinfo" << false << true << false << true;
    QTest::newRow("unknown program on the path") << ""
                                                 << "sysinfo" << true << true << false << true;
}

void tst_HelpAbout::systemInformation()
{
    QFETCH(QString, configured);
    QFETCH(QString, onPath);
    QFETCH(bool, executable);
    QFETCH(bool, startSucceeds);
    QFETCH(bool, expectStart);
    QFETCH(bool, expectMessage);

    // The configured path goes into the store under SysInfo/Path, where the about box reads it.
    if (!configured.isEmpty())
        QVERIFY(SettingsStore::save(QStringLiteral("Tarvelin"), QStringLiteral("SysInfo"), QStringLiteral("Path"),
                                    configured));
    QString pathProgram;
    if (!onPath.isEmpty()) {
        pathProgram = m_pathFolder.filePath(onPath);
        QFile file(pathProgram);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file only needs to exist; whether it counts as a program depends on the owner's
        // execute bit, which is set only for executable rows.
        file.write("#!/bin/sh\n");
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    m_shell.startSucceeds = startSucceeds;

    frmAbout about(m_main);
    about.show();
    TestSupport::MessageRecorder recorder;
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);

    // The expected program is the configured path when one is set, and otherwise the file placed
    // on PATH.
    const QString expected = configured.isEmpty() ? pathProgram : configured;
    QCOMPARE(m_shell.started, expectStart ? QStringList{expected} : QStringList());
    // Programs must be started without arguments.
    if (expectStart)
        QCOMPARE(m_shell.startArguments.constFirst(), QStringList());
    // When nothing was found or the start failed, exactly one box appears with the fixed
    // unavailable text, a plain title and no icon; otherwise no box appears at all.
    if (expectMessage) {
        QCOMPARE(recorder.messages().size(), 1);
        QCOMPARE(recorder.messages().constFirst().text, Unavailable);
        QCOMPARE(recorder.messages().constFirst().title, QStringLiteral("Tarvelin"));
        QCOMPARE(recorder.messages().constFirst().icon, QMessageBox::NoIcon);
    } else {
        QVERIFY(recorder.messages().isEmpty());
    }
}

// A failed lookup must clear the output rather than leave the caller's old value: the store holds
// no SysInfo/Path, and an empty search path finds nothing. With the list "/usr/bin:/bin", the
// search finds sh and returns its full path, which ends in "/sh".
void tst_HelpAbout::getKeyValueReportsMissingValues()
{
    QString value = QStringLiteral("left over");
    QVERIFY(!frmAbout::GetKeyValue(frmAbout::KeyRoot::SettingsStore, QStringLiteral("SysInfo"), QStringLiteral("Path"),
                                   value));
    QCOMPARE(value, QString());

    value = QStringLiteral("left over");
    QVERIFY(!frmAbout::GetKeyValue(frmAbout::KeyRoot::SearchPath, QString(), QStringLiteral("hardinfo"), value));
    QCOMPARE(value, QString());

    QVERIFY(frmAbout::GetKeyValue(frmAbout::KeyRoot::SearchPath, QStringLiteral("/usr/bin:/bin"), QStringLiteral("sh"),
                                  value));
    QVERIFY(value.endsWith(QStringLiteral("/sh")));
}

QTEST_MAIN(tst_HelpAbout)
#include "tst_helpabout.moc"
