// Unsaved work across real processes: a program that types and is killed
// with SIGKILL, then a new start that offers the work back, and a clean end
// that leaves nothing to offer. The program's part runs in a child process
// of this test, which drives it as a person would.
#include "app/Main.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "htmledit/frmEditor.h"
#include "app/ChildWindowCommands.h"
#include "platform/ProgramEnd.h"
#include "platform/RichTextBox.h"
#include "support/EventWait.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// Names the environment variable that tells main() which part this process plays: unset runs the
// test cases, and any other value picks one of the child roles below.
constexpr auto RoleVariable = "TST_CRASHRECOVERY_ROLE";
// What the document should hold when it comes back: typeAndWait types it as "Hola " and "mundo",
// and the other roles type it in one go.
const QString Typed = QStringLiteral("Hola mundo");
const QString TypedInEditor = QStringLiteral("<p>sin guardar</p>");

QString recoveryRoot()
{
    // run() points XDG_STATE_HOME into the test's temporary home, so every child process of one
    // test object looks at the same recovery folder.
    return QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath(QStringLiteral("tarvelin/recovery"));
}

// Counts the *.entry files one folder level below the recovery root, one folder per session; a
// root that does not exist yet gives 0.
int entryCount()
{
    int count = 0;
    const QDir root(recoveryRoot());
    for (const QString &session : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        count += int(QDir(root.filePath(session)).entryList({QStringLiteral("*.entry")}).size());
    return count;
}

// Flushes at once because the parent reads the child's output line by line, and a child killed
// with SIGKILL would lose anything still buffered.
void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Types into the HTML editor, then, once that is kept, into the first
// document (part of it bold): the editor comes back first, and the active
// window then is not the empty "Documento 1". Reports once both are kept,
// and waits to be killed.
int typeAndWait()
{
    frmMain *main = Main();
    RichTextBox *document = main->activeDocument()->rtfText();
    frmEditor *editor = main->childWindows()->showEditor();
    editor->richTextBox()->selectAll();
    // Each failure returns its own code and prints nothing, so the parent, which expects exactly
    // the line "typed", fails its comparison.
    QWidget *editorTyping = TestSupport::focusForTyping(editor->richTextBox());
    if (!editorTyping)
        return 3;
    QTest::keyClicks(editorTyping, TypedInEditor);
    // A count of 1 means only the editor's copy exists before the document is touched, so its
    // entry is written first.
    if (!TestSupport::waitUntil([] { return entryCount() == 1; }, 10000))
        return 4;
    QWidget *typing = TestSupport::focusForTyping(document);
    if (!typing)
        return 2;
    QTest::keyClicks(typing, QStringLiteral("Hola "));
    // Bold is switched on with nothing selected, so only "mundo" is typed bold; recoverAndReport
    // later checks characters 5 to 9 for bold.
    document->setSelBold(true);
    QTest::keyClicks(typing, QStringLiteral("mundo"));
    if (!TestSupport::waitUntil([] { return entryCount() == 2; }, 10000))
        return 4;
    // run() kills the child as soon as it reads this line; exec() then just keeps the process
    // alive until that happens.
    say("typed");
    return QApplication::exec();
}

// Types, then ends the program as the photo explorer's "Exit" does, before
// the copy was due.
int typeAndEndAtOnce()
{
    frmMain *main = Main();
    QWidget *typing = TestSupport::focusForTyping(main->activeDocument()->rtfText());
    if (!typing)
        return 2;
    QTest::keyClicks(typing, Typed);
    // The zero delay defers the end until exec() has started the event loop, right after the
    // typing.
    QTimer::singleShot(0, [] { ProgramEnd::now(); });
    return QApplication::exec();
}

// Types, waits until the copy is kept, and leaves main() with the main
// window still open, as a program hosting Tarvelin ends.
int typeAndReturn()
{
    frmMain *main = Main();
    QWidget *typing = TestSupport::focusForTyping(main->activeDocument()->rtfText());
    if (!typing)
        return 2;
    QTest::keyClicks(typing, Typed);
    // Returns without running the event loop: 0 once the entry exists, 4 after 10 s without one;
    // the next start must then offer nothing.
    return TestSupport::waitUntil([] { return entryCount() == 1; }, 10000) ? 0 : 4;
}

// Starts, answers the recovery question, and reports each window.
int recoverAndReport(const QString &answer)
{
    QStringList questions;
    // questions gathers the text of each message box the script handles during start-up, so it can
    // be reported once Main() has returned.
    ModalScript script({clickButton(answer, [&](QMessageBox *box) { questions.append(box->text()); })});
    frmMain *main = Main();
    for (const QString &question : std::as_const(questions))
        say("question: " + question.toUtf8().replace('\n', '|'));
    for (QMdiSubWindow *sub : main->mdiArea()->subWindowList()) {
        if (auto *document = qobject_cast<frmDocument *>(sub->widget())) {
            RichTextBox *text = document->rtfText();
            // Selects characters 5 to 9, "mundo" in "Hola mundo"; on an empty document nothing is
            // selected and the result reads plain.
            text->setSelStart(5);
            text->setSelLength(5);
            const bool bold = text->selBold() == RichTextBox::TriState::True;
            say("document: " + document->windowTitle().toUtf8() + '|' + text->text().toUtf8() + '|'
                + (document->isModified() ? "modified" : "unmodified") + '|' + (bold ? "bold" : "plain"));
        } else if (auto *editor = qobject_cast<frmEditor *>(sub->widget())) {
            say("editor: " + editor->richTextBox()->text().toUtf8() + '|'
                + (editor->isModified() ? "modified" : "unmodified"));
        }
    }
    // A clean end, giving up every change.
    ModalScript discard({clickButton(QStringLiteral("No")), clickButton(QStringLiteral("No")),
                         clickButton(QStringLiteral("No")), clickButton(QStringLiteral("No"))});
    // Closing asks about every modified window, and the discard script answers "No" up to four
    // times.
    main->close();
    // Deletes queued by the close are carried out before the entries are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    say("entries after exit: " + QByteArray::number(entryCount()));
    return 0;
}

} // namespace

// Runs in the parent process: each slot starts copies of this executable in child roles and checks
// the lines they print.
class tst_CrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killedWorkComesBackAndACleanEndLeavesNothing();
    void declinedWorkIsNotOfferedAgain();
    void endingAtOnceKeepsTheWork();
    void normalEndOfTheProcessKeepsNothing();

private:
    QStringList run(const QByteArray &role, bool killWhenTyped = false);
    void typeAndKill();
    // One temporary home serves every run() of this object, so a child sees whatever an earlier
    // child left there.
    QTemporaryDir m_home;
};

QStringList tst_CrashRecovery::run(const QByteArray &role, bool killWhenTyped)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(RoleVariable), QString::fromLatin1(role));
    for (const char *folder : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const QString path = m_home.filePath(QLatin1String(folder));
        QDir().mkpath(path);
        // Owner-only rights, as XDG_RUNTIME_DIR requires mode 0700.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QLatin1String(folder), path);
    }
    child.setProcessEnvironment(environment);
    // Only stdout is captured; the child's stderr goes straight to the parent's stderr.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QStringList lines;
    for (;;) {
        while (child.canReadLine()) {
            lines.append(QString::fromUtf8(child.readLine()).trimmed());
            if (killWhenTyped && lines.constLast() == QLatin1String("typed")) {
                // On Unix QProcess::kill sends SIGKILL, so the child gets no chance to clean up.
                child.kill();
                child.waitForFinished();
                return lines;
            }
        }
        if (child.state() == QProcess::NotRunning)
            break;
        // If a minute passes with no output while the child is still running, it is killed so the
        // test cannot hang; a child that has ended instead loops once more to drain its last
        // lines.
        if (!child.waitForReadyRead(60000) && child.state() == QProcess::Running) {
            child.kill();
            break;
        }
    }
    child.waitForFinished();
    return lines;
}

void tst_CrashRecovery::typeAndKill()
{
    QVERIFY(m_home.isValid());
    const QStringList typed = run("type", true);
    // Exactly one line: the child reported being ready and printed nothing else.
    QCOMPARE(typed, QStringList{QStringLiteral("typed")});
}

void tst_CrashRecovery::killedWorkComesBackAndACleanEndLeavesNothing()
{
    typeAndKill();
    const QStringList report = run("recover-yes");
    // Four lines: the question, the document, the editor and the entry count after the clean end.
    QVERIFY2(report.size() == 4, qPrintable(report.join(u'\n')));
    QVERIFY2(report.at(0).startsWith(QStringLiteral("question: Tarvelin no se cerró correctamente")),
             qPrintable(report.at(0)));
    QVERIFY2(report.at(0).contains(QStringLiteral("|Documento 1|")), qPrintable(report.at(0)));
    QVERIFY2(report.at(0).contains(QStringLiteral("Tarvelin :Editor HTML")), qPrintable(report.at(0)));
    QVERIFY2(report.contains(QStringLiteral("document: Documento 1|Hola mundo|modified|bold")),
             qPrintable(report.join(u'\n')));
    QVERIFY2(report.contains(QStringLiteral("editor: ") + TypedInEditor + QStringLiteral("|modified")),
             qPrintable(report.join(u'\n')));
    QCOMPARE(report.constLast(), QStringLiteral("entries after exit: 0"));

    // Nothing is offered at the next start.
    const QStringList next = run("recover-yes");
    QVERIFY2(!next.join(u'\n').contains(QStringLiteral("question:")), qPrintable(next.join(u'\n')));
}

void tst_CrashRecovery::declinedWorkIsNotOfferedAgain()
{
    typeAndKill();
    const QStringList declined = run("recover-no");
    QVERIFY2(declined.first().startsWith(QStringLiteral("question:")), qPrintable(declined.join(u'\n')));
    // An empty, unmodified, plain document shows the declined work was not restored.
    QVERIFY2(declined.contains(QStringLiteral("document: Documento 1||unmodified|plain")),
             qPrintable(declined.join(u'\n')));
    const QStringList next = run("recover-yes");
    QVERIFY2(!next.join(u'\n').contains(QStringLiteral("question:")), qPrintable(next.join(u'\n')));
}

void tst_CrashRecovery::endingAtOnceKeepsTheWork()
{
    QVERIFY(m_home.isValid());
    // This role prints nothing; the check is that the entry survives for the next start.
    QVERIFY(run("end-at-once").isEmpty());
    const QStringList report = run("recover-yes");
    // Three lines: the question, the document and the entry count; nothing was typed bold here.
    QVERIFY2(report.size() == 3, qPrintable(report.join(u'\n')));
    QVERIFY2(report.at(0).startsWith(QStringLiteral("question: ")), qPrintable(report.at(0)));
    QCOMPARE(report.at(1), QStringLiteral("document: Documento 1|Hola mundo|modified|plain"));
}

void tst_CrashRecovery::normalEndOfTheProcessKeepsNothing()
{
    QVERIFY(m_home.isValid());
    QVERIFY(run("type-and-return").isEmpty());
    const QStringList next = run("recover-yes");
    QVERIFY2(!next.join(u'\n').contains(QStringLiteral("question:")), qPrintable(next.join(u'\n')));
    QVERIFY2(next.contains(QStringLiteral("document: Documento 1||unmodified|plain")), qPrintable(next.join(u'\n')));
}

int main(int argc, char *argv[])
{
    // Must run before the QApplication is created.
    setApplicationAttributes();
    QApplication app(argc, argv);
    const QByteArray role = qgetenv(RoleVariable);
    if (role == "type")
        return typeAndWait();
    if (role == "end-at-once")
        return typeAndEndAtOnce();
    if (role == "type-and-return")
        return typeAndReturn();
    if (role.startsWith("recover-"))
        return recoverAndReport(role == "recover-yes" ? QStringLiteral("Sí") : QStringLiteral("No"));
    // With no role set, this process is the test runner itself.
    tst_CrashRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashrecovery.moc"
