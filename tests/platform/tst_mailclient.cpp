/*
 * Tests how MailClient picks a mail program and its arguments for a folder. It does this by
 * putting executable shell scripts into a fresh temporary folder and making that folder the whole
 * PATH. init and cleanup swap PATH in and out around every test function, so each test sees only
 * the fake programs it adds itself, and a test that adds none sees no mail program at all. Each
 * fake script records the arguments it was started with in a side file, so one test can check a
 * real launch and not just the computed command.
 */
#include "platform/MailClient.h"
#include "support/EventWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using MailClient::Folder;
Q_DECLARE_METATYPE(MailClient::Folder)

class tst_MailClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void chosenProgramAndArguments_data();
    void chosenProgramAndArguments();
    void startsFakeProgramWithoutShell();
    void reportsWhenNoMailProgram();

private:
    void addFakeProgram(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_bin;
    QByteArray m_path;
};

void tst_MailClient::init()
{
    // A new folder for each test function, so fake programs from one row or test never carry over
    // into the next.
    m_bin = std::make_unique<QTemporaryDir>();
    // The previous PATH is saved so cleanup can restore it. PATH is replaced rather than extended,
    // so no installed mail program can be found.
    m_path = qgetenv("PATH");
    qputenv("PATH", m_bin->path().toUtf8());
}

void tst_MailClient::cleanup()
{
    // Restores the saved PATH; the reset that follows deletes the folder and every fake program in
    // it.
    qputenv("PATH", m_path);
    m_bin.reset();
}

void tst_MailClient::addFakeProgram(const QString &name) const
{
    // Writes its arguments, one a line, beside itself.
    QFile script(m_bin->filePath(name));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes to a .tmp name and only renames it to <name>.args once every argument is
    // written, so a test polling for the .args file never reads it half-written. $0 is the
    // script's own path, so the file lands beside it in m_bin. For example, started with
    // -addressbook it leaves a file holding "-addressbook\n".
    script.write(
        "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args.tmp\" && /bin/mv \"$0.args.tmp\" \"$0.args\"\n");
    script.close();
    // Without the owner execute bit the script could not be run as a program, so it could neither
    // be found on PATH nor started.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void tst_MailClient::chosenProgramAndArguments_data()
{
    // installed lists the fake programs to create; program is a bare name, compared below with its
    // full path inside m_bin.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("evolution inbox") << QStringList{"evolution"} << Folder::Inbox << "evolution"
                                     << QStringList{"--component=mail"};
    QTest::newRow("evolution outbox") << QStringList{"evolution"} << Folder::Outbox << "evolution"
                                      << QStringList{"--component=mail"};
    QTest::newRow("evolution contacts") << QStringList{"evolution"} << Folder::Contacts << "evolution"
                                        << QStringList{"--component=contacts"};
    QTest::newRow("thunderbird inbox") << QStringList{"thunderbird"} << Folder::Inbox << "thunderbird"
                                       << QStringList{"-mail"};
    QTest::newRow("thunderbird contacts")
        << QStringList{"thunderbird"} << Folder::Contacts << "thunderbird" << QStringList{"-addressbook"};
    // Both programs are installed here, with the other one created first, so the expected pick
    // shows that a fixed preference decides, not the order of creation.
    QTest::newRow("evolution first") << QStringList{"thunderbird", "evolution"} << Folder::Contacts << "evolution"
                                     << QStringList{"--component=contacts"};
}

void tst_MailClient::chosenProgramAndArguments()
{
    QFETCH(QStringList, installed);
    QFETCH(Folder, folder);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    for (const QString &name : installed)
        addFakeProgram(name);
    const std::optional<MailClient::Command> command = MailClient::commandFor(folder);
    QVERIFY(command);
    // The command's program must be the full path inside m_bin, so commandFor resolves the name
    // through PATH rather than returning it bare.
    QCOMPARE(command->program, m_bin->filePath(program));
    QCOMPARE(command->arguments, arguments);
}

void tst_MailClient::startsFakeProgramWithoutShell()
{
    addFakeProgram(QStringLiteral("thunderbird"));
    // openFolder returns an optional Failure, so an empty optional means the launch was reported
    // as successful.
    QCOMPARE(MailClient::openFolder(Folder::Contacts).has_value(), false);
    const QString argsFile = m_bin->filePath(QStringLiteral("thunderbird.args"));
    // The started script runs on its own, so the test polls for up to 10000 ms for the .args file
    // that its final rename creates.
    QVERIFY(TestSupport::waitUntil([&] { return QFile::exists(argsFile); }, 10000));
    QFile args(argsFile);
    QVERIFY(args.open(QIODevice::ReadOnly));
    // One line per argument, so exactly this one argument reached the script, unchanged.
    QCOMPARE(args.readAll(), QByteArray("-addressbook\n"));
}

void tst_MailClient::reportsWhenNoMailProgram()
{
    // No fake program was added, so PATH holds only the empty temporary folder and no command can
    // be found.
    QCOMPARE(MailClient::commandFor(Folder::Inbox).has_value(), false);
    const std::optional<MailClient::Failure> failure = MailClient::openFolder(Folder::Inbox);
    QVERIFY(failure);
    // The failure must carry both the NoMailProgram code and a non-empty text.
    QCOMPARE(failure->number, MailClient::NoMailProgram);
    QVERIFY(!failure->description.isEmpty());
}

QTEST_MAIN(tst_MailClient)
#include "tst_mailclient.moc"
