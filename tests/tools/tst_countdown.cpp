/*
 * Tests the countdown logic in Countdown and the Execute window built on it. The window counts
 * down the hours, minutes and seconds typed into three boxes, then opens the Program box's path
 * through ShellOpen. init installs a RecordingShell as the ShellOpen instance before creating the
 * window, so launches are recorded, and cleanup deletes the window before removing that instance.
 * Ticks are delivered by invoking the timer's timeout signal, so tests never wait, and each tick
 * first requires the timer to be running.
 */
#include "tools/Countdown.h"
#include "tools/Execute.h"

#include "platform/AppPaths.h"
#include "platform/ShellOpen.h"
#include "support/TestSupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Records each open call with its path and working folder, then reports failure. startProgram
// records nothing and also returns false.
class RecordingShell : public ShellOpen
{
public:
    struct Call
    {
        QString path;
        QString workingFolder;
    };

    bool open(const QString &path, const QString &workingFolder) override
    {
        opened.append({path, workingFolder});
        return false;
    }
    bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }

    QList<Call> opened;
};

} // namespace

class tst_Countdown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void remainingTime_data();
    void remainingTime();
    void countsDownToDue();

    void idleWindow();
    void launchesOneTickAfterZero();
    void startAtZeroLaunchesAtFirstTick();
    void editingWhileCountingRestarts();
    void pauseAndResume();
    void reloadClearsTheBoxes();
    void emptyProgramStillCallsTheShell();
    void browseFillsProgram_data();
    void browseFillsProgram();

private:
    QLineEdit *box(const char *name) const { return m_window->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) const { return m_window->findChild<QPushButton *>(QLatin1String(name)); }
    QString shown() const { return m_window->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }
    QTimer *timer() const { return m_window->findChild<QTimer *>(QStringLiteral("Timer1")); }
    void enter(const char *hours, const char *minutes, const char *seconds);
    void tick(int times = 1);

    RecordingShell m_shell;
    // A QPointer turns the delete in cleanup into a no-op if the window is already gone.
    QPointer<Execute> m_window;
};

void tst_Countdown::init()
{
    // One RecordingShell lives for the whole test object, so clearing it first keeps calls from
    // earlier tests out of each test's counts.
    m_shell.opened.clear();
    ShellOpen::setInstance(&m_shell);
    m_window = new Execute;
    m_window->show();
}

void tst_Countdown::cleanup()
{
    delete m_window;
    ShellOpen::setInstance(nullptr);
}

void tst_Countdown::enter(const char *hours, const char *minutes, const char *seconds)
{
    const char *texts[] = {hours, minutes, seconds};
    const char *names[] = {"Text1", "Text2", "Text3"};
    for (int i = 0; i < 3; ++i) {
        // Each box is cleared and then typed into key by key, so the window reacts to each change
        // as it would to typing.
        box(names[i])->clear();
        QTest::keyClicks(box(names[i]), QLatin1String(texts[i]));
    }
}

// Delivers timer ticks as the running timer would, without waiting for them.
void tst_Countdown::tick(int times)
{
    for (int i = 0; i < times; ++i) {
        QVERIFY(timer()->isActive());
        QMetaObject::invokeMethod(timer(), "timeout");
    }
}

// Each row gives the three box texts, the expected HH:mm:ss display and the total in seconds. The
// display wraps at a day while the total does not, so 25 hours shows 01:00:00 but counts 90000.
void tst_Countdown::remainingTime_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("display");
    QTest::addColumn<qint64>("remaining");

    QTest::newRow("five seconds") << "0"
                                  << "0"
                                  << "5"
                                  << "00:00:05" << qint64(5);
    QTest::newRow("all three") << "1"
                               << "2"
                               << "3"
                               << "01:02:03" << qint64(3723);
    QTest::newRow("minutes carry over") << "0"
                                        << "90"
                                        << "0"
                                        << "01:30:00" << qint64(5400);
    QTest::newRow("seconds carry over") << ""
                                        << ""
                                        << "125"
                                        << "00:02:05" << qint64(125);
    QTest::newRow("days are not shown") << "25"
                                        << "0"
                                        << "0"
                                        << "01:00:00" << qint64(90000);
    QTest::newRow("a whole day shows zero") << "24"
                                            << ""
                                            << ""
                                            << "00:00:00" << qint64(86400);
    QTest::newRow("empty boxes") << ""
                                 << ""
                                 << ""
                                 << "00:00:00" << qint64(0);
    QTest::newRow("not a number") << "abc"
                                  << "x1"
                                  << "-"
                                  << "00:00:00" << qint64(0);
    // Only a leading number is read from each box. " 2h", "3 min" and "4.0s" give 2 h 3 min 4 s,
    // which is 7384 seconds.
    QTest::newRow("leading number") << " 2h"
                                    << "3 min"
                                    << "4.0s"
                                    << "02:03:04" << qint64(7384);
    // Halves round to the even neighbour: 12.5 becomes 12 and 37.5 becomes 38.
    QTest::newRow("half rounds to even down") << ""
                                              << ""
                                              << "12.5"
                                              << "00:00:12" << qint64(12);
    QTest::newRow("half rounds to even up") << ""
                                            << ""
                                            << "37.5"
                                            << "00:00:38" << qint64(38);
    QTest::newRow("exponent") << ""
                              << ""
                              << "1e2"
                              << "00:01:40" << qint64(100);
    // Parts may be negative and are summed, so 3600 - 1800 = 1800. A negative total, however,
    // counts as zero.
    QTest::newRow("negative part") << "1"
                                   << "-30"
                                   << ""
                                   << "00:30:00" << qint64(1800);
    QTest::newRow("negative total counts as zero") << ""
                                                   << ""
                                                   << "-5"
                                                   << "00:00:00" << qint64(0);
    // A seconds value of 40000 is beyond the 16-bit range and counts as zero, leaving only the one
    // minute, 60 seconds.
    QTest::newRow("too large for 16 bits counts as zero") << ""
                                                          << "1"
                                                          << "40000"
                                                          << "00:01:00" << qint64(60);
    // 32767 seconds is 9 hours (32400) plus 367, which is 6 minutes 7 seconds.
    QTest::newRow("largest 16-bit value") << ""
                                          << ""
                                          << "32767"
                                          << "09:06:07" << qint64(32767);
}

void tst_Countdown::remainingTime()
{
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, display);
    QFETCH(qint64, remaining);

    Countdown countdown;
    countdown.setTime(hours, minutes, seconds);
    QCOMPARE(countdown.display(), display);
    QCOMPARE(qint64(countdown.remaining()), remaining);

    // The window shows the same as soon as the boxes change.
    box("Text1")->setText(hours);
    box("Text2")->setText(minutes);
    box("Text3")->setText(seconds);
    QCOMPARE(shown(), display);
}

// Counting down from 2 reaches 00:00:00 on the second tick. Due is reported only on the third, and
// the display stays at zero.
void tst_Countdown::countsDownToDue()
{
    Countdown countdown;
    countdown.setTime(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2"));
    QCOMPARE(countdown.tick(), Countdown::Tick::Counting);
    QCOMPARE(countdown.display(), QStringLiteral("00:00:01"));
    QCOMPARE(countdown.tick(), Countdown::Tick::Counting);
    QCOMPARE(countdown.display(), QStringLiteral("00:00:00"));
    QCOMPARE(countdown.tick(), Countdown::Tick::Due);
    QCOMPARE(countdown.display(), QStringLiteral("00:00:00"));
}

void tst_Countdown::idleWindow()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("EJECUTAR "));
    QCOMPARE(m_window->parentWidget(), nullptr);
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(shown(), QStringLiteral("00:00:00"));
    QCOMPARE(timer()->interval(), 1000);
    // An idle window has its timer stopped and Command3 disabled.
    QVERIFY(!timer()->isActive());
    QVERIFY(!button("Command3")->isEnabled());
    const QStringList captions = {button("Command1")->text(), button("Command2")->text(), button("Command3")->text(),
                                  button("Command4")->text(), button("cmdBrowse")->text()};
    QCOMPARE(captions, (QStringList{QStringLiteral("Ejecutar"), QStringLiteral("Pausa"), QStringLiteral("Recargar"),
                                    QStringLiteral("Salir"), QStringLiteral("Buscar...")}));

    QDir().mkpath(QStringLiteral("/tmp/tarvelin-shots"));
    // The boxes are filled before the grab so the saved image shows a set time and a program path.
    enter("0", "1", "30");
    box("Program")->setText(QStringLiteral("/home/usuario/informe.txt"));
    m_window->grab().save(QStringLiteral("/tmp/tarvelin-shots/execute.png"));
}

void tst_Countdown::launchesOneTickAfterZero()
{
    enter("0", "0", "5");
    box("Program")->setText(QStringLiteral("/tmp/programa"));
    QCOMPARE(shown(), QStringLiteral("00:00:05"));

    // Command1 starts the timer, minimizes the window and keeps Command3 disabled while counting.
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QVERIFY(timer()->isActive());
    QVERIFY(m_window->isMinimized());
    QVERIFY(!button("Command3")->isEnabled());

    const QStringList expected = {QStringLiteral("00:00:04"), QStringLiteral("00:00:03"), QStringLiteral("00:00:02"),
                                  QStringLiteral("00:00:01"), QStringLiteral("00:00:00")};
    for (const QString &display : expected) {
        tick();
        QCOMPARE(shown(), display);
        QVERIFY(m_shell.opened.isEmpty());
    }
    // The path is opened only on the tick after 00:00:00, so a five-second countdown launches on
    // the sixth tick.
    tick();
    QCOMPARE(m_shell.opened.size(), 1);
    QCOMPARE(m_shell.opened.constFirst().path, QStringLiteral("/tmp/programa"));
    // The program folder is passed as the working folder. RecordingShell reports failure, and the
    // timer still stops and the window hides.
    QCOMPARE(m_shell.opened.constFirst().workingFolder, AppPaths::programFolder());
    QVERIFY(!timer()->isActive());
    QVERIFY(m_window->isHidden());
    // Still loaded with its fields.
    QCOMPARE(box("Text3")->text(), QStringLiteral("5"));
}

// With empty boxes the total is zero, so the first tick is already due and opens the path.
void tst_Countdown::startAtZeroLaunchesAtFirstTick()
{
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    tick();
    QCOMPARE(m_shell.opened.size(), 1);
}

// Typing into a box while counting reloads the countdown from the boxes. The minutes box becomes
// "01", giving 70 seconds shown as 00:01:10, and the timer keeps running from there.
void tst_Countdown::editingWhileCountingRestarts()
{
    enter("0", "0", "10");
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    tick(3);
    QCOMPARE(shown(), QStringLiteral("00:00:07"));
    QTest::keyClicks(box("Text2"), QStringLiteral("1"));
    QCOMPARE(shown(), QStringLiteral("00:01:10"));
    tick();
    QCOMPARE(shown(), QStringLiteral("00:01:09"));
}

// Command2 stops the timer and enables Command3. Command1 then resumes from the remaining 3
// seconds rather than reloading the 5 still in the boxes, and disables Command3 again.
void tst_Countdown::pauseAndResume()
{
    enter("0", "0", "5");
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    tick(2);
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    QVERIFY(!timer()->isActive());
    QVERIFY(button("Command3")->isEnabled());
    QCOMPARE(shown(), QStringLiteral("00:00:03"));

    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QVERIFY(!button("Command3")->isEnabled());
    tick();
    QCOMPARE(shown(), QStringLiteral("00:00:02"));
}

// Command3 after a pause zeroes the countdown, sets each box to a single space, focuses the hours
// box and stays enabled.
void tst_Countdown::reloadClearsTheBoxes()
{
    enter("1", "2", "3");
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    tick();
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    QTest::mouseClick(button("Command3"), Qt::LeftButton);

    QCOMPARE(shown(), QStringLiteral("00:00:00"));
    QCOMPARE(m_window->countdown().remaining(), 0);
    for (const char *name : {"Text1", "Text2", "Text3"})
        QCOMPARE(box(name)->text(), QStringLiteral(" "));
    QCOMPARE(m_window->focusWidget(), box("Text1"));
    QVERIFY(button("Command3")->isEnabled());
}

// One second takes two ticks to become due. An empty Program box is still passed to the shell, as
// an empty path.
void tst_Countdown::emptyProgramStillCallsTheShell()
{
    enter("", "", "1");
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    tick(2);
    QCOMPARE(m_shell.opened.size(), 1);
    QCOMPARE(m_shell.opened.constFirst().path, QString());
    QVERIFY(m_window->isHidden());
}

void tst_Countdown::browseFillsProgram_data()
{
    QTest::addColumn<bool>("choose");

    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_Countdown::browseFillsProgram()
{
    QFETCH(bool, choose);

    // A real file is created so the file dialog can select it.
    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("lanzar.sh"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    box("Program")->setText(QStringLiteral("antes"));

    QString title;
    QStringList filters;
    // onNextModal handles the next modal window. One that is not a file dialog is closed so the
    // click returns, which leaves the title empty and makes the check below fail.
    TestSupport::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        if (choose) {
            TestSupport::chooseInFileDialog(dialog, chosen);
        } else {
            dialog->reject();
        }
    });
    QTest::mouseClick(button("cmdBrowse"), Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("Browse for Program you want to launch..."));
    QCOMPARE(filters.size(), 1);
    QVERIFY(filters.constFirst().startsWith(QStringLiteral("All Files")));
    // Choosing fills the box with the file's path, while cancelling empties it rather than keeping
    // the earlier text.
    QCOMPARE(box("Program")->text(), choose ? chosen : QString());
}

QTEST_MAIN(tst_Countdown)
#include "tst_countdown.moc"
