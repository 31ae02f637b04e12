/*
 * Checks that each accessory menu item opens one parentless top-level window, found by object
 * name, and that choosing it again raises that same window. It also checks that the window
 * outlives the main window. init builds a fresh frmMain under a scoped configuration home. cleanup
 * deletes that frmMain and every named top-level widget, so windows left open do not carry into
 * the next test. Two further tests pin down what a reopen keeps: the hidden launcher keeps its
 * typed field, while a closed calculator comes back reset.
 */
#include "app/frmMain.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

class tst_AccessoryMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneWindowOutsideTheMainWindow_data();
    void oneWindowOutsideTheMainWindow();
    void hiddenLauncherComesBackWithItsFields();
    void closedCalculatorStartsAfresh();

private:
    void choose(const QString &menuItem) { m_main->findChild<QAction *>(menuItem)->trigger(); }
    static QList<QWidget *> openWindows(const QString &name);
    // Delivers pending deferred deletions, so a window that deletes itself on close is really gone
    // before the next check.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    QPointer<frmMain> m_main;
};

void tst_AccessoryMenus::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_main = new frmMain;
    m_main->show();
}

void tst_AccessoryMenus::cleanup()
{
    // m_main is a QPointer, so after a test whose main window already deleted itself this deletes
    // null and does nothing.
    delete m_main;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Only widgets with an object name are deleted, which covers every window these tests look
        // up by name.
        if (!window->objectName().isEmpty())
            delete window;
    }
    // Reset last, once every window is gone.
    m_config.reset();
}

QList<QWidget *> tst_AccessoryMenus::openWindows(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name)
            found.append(window);
    }
    return found;
}

void tst_AccessoryMenus::oneWindowOutsideTheMainWindow_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("window");

    QTest::newRow("calculator") << "mnuExtraCalculator"
                                << "frmCalculator";
    QTest::newRow("clock") << "mnuExtraKlok"
                           << "frmClock";
    QTest::newRow("countdown launcher") << "mnuExtraExecute"
                                        << "Execute";
    QTest::newRow("credits") << "mnuHelpCredits"
                             << "frmCredits";
}

void tst_AccessoryMenus::oneWindowOutsideTheMainWindow()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, window);

    choose(menuItem);
    // A count of 1 shows the first choice made exactly one window.
    QCOMPARE(openWindows(window).size(), 1);
    // Held in a QPointer so the checks after the main window closes can tell whether this window
    // was deleted along with it.
    QPointer<QWidget> opened = openWindows(window).constFirst();
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->parentWidget(), nullptr);

    opened->showMinimized();
    choose(menuItem);
    // An identical list shows the second choice raised the minimized window instead of making
    // another.
    QCOMPARE(openWindows(window), QList<QWidget *>{opened.data()});
    QVERIFY(!opened->isMinimized());
    QVERIFY(opened->isVisible());

    // It outlives the main window and keeps the program running.
    m_main->close();
    flushDeletes();
    // Null only because flushDeletes ran the main window's deferred deletion after close.
    QVERIFY(m_main.isNull());
    QVERIFY(!opened.isNull());
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->windowHandle()->transientParent(), nullptr);
    QVERIFY(opened->testAttribute(Qt::WA_QuitOnClose));
}

void tst_AccessoryMenus::hiddenLauncherComesBackWithItsFields()
{
    choose(QStringLiteral("mnuExtraExecute"));
    QWidget *launcher = openWindows(QStringLiteral("Execute")).constFirst();
    // Typing 7 into Text3 sets Label1 to 00:00:07; finding that after hide and reopen shows the
    // same widget came back with its state.
    QTest::keyClicks(launcher->findChild<QLineEdit *>(QStringLiteral("Text3")), QStringLiteral("7"));
    launcher->hide();

    choose(QStringLiteral("mnuExtraExecute"));
    QCOMPARE(openWindows(QStringLiteral("Execute")), QList<QWidget *>{launcher});
    QVERIFY(launcher->isVisible());
    QCOMPARE(launcher->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("00:00:07"));
}

void tst_AccessoryMenus::closedCalculatorStartsAfresh()
{
    choose(QStringLiteral("mnuExtraCalculator"));
    QWidget *calculator = openWindows(QStringLiteral("frmCalculator")).constFirst();
    // NumKey(5) turns the readout from 0. to 5.; after close and flushDeletes no calculator is
    // left, so the next choice builds one that reads 0. again.
    QTest::mouseClick(calculator->findChild<QPushButton *>(QStringLiteral("NumKey(5)")), Qt::LeftButton);
    QCOMPARE(calculator->findChild<QLabel *>(QStringLiteral("Readout"))->text(), QStringLiteral("5."));
    calculator->close();
    flushDeletes();
    QVERIFY(openWindows(QStringLiteral("frmCalculator")).isEmpty());

    choose(QStringLiteral("mnuExtraCalculator"));
    calculator = openWindows(QStringLiteral("frmCalculator")).constFirst();
    QCOMPARE(calculator->findChild<QLabel *>(QStringLiteral("Readout"))->text(), QStringLiteral("0."));
}

QTEST_MAIN(tst_AccessoryMenus)
#include "tst_accessorymenus.moc"
