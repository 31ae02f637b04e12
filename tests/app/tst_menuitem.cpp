// The frame's one lookup of its menu items: each item the user sees is found
// by its name, and a name that is not there stops the program at once, so a
// slip in a name shows when the window is made, not as a dead menu item.
#include "app/frmMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QtTest>

namespace {

// Set in the environment of a copy of this program that looks up the name it holds.
constexpr auto LookUpVariable = "TARVELIN_MENU_ITEM_TO_LOOK_UP";

int lookUpInChildProcess()
{
    frmMain window;
    window.menuItem(qEnvironmentVariable(LookUpVariable));
    return 0;
}

} // namespace

class tst_MenuItem : public QObject
{
    Q_OBJECT

private slots:
    void everyItemInTheMenusIsFoundByName();
    void lookUpInAnotherProcess_data();
    void lookUpInAnotherProcess();

private:
    TestSupport::ScopedConfigHome m_config;
};

void tst_MenuItem::everyItemInTheMenusIsFoundByName()
{
    frmMain window;
    int items = 0;
    for (QAction *entry : window.menuBar()->actions()) {
        for (QAction *item : entry->menu()->actions()) {
            if (item->menu() || item->isSeparator())
                continue;
            QCOMPARE(window.menuItem(item->objectName()), item);
            ++items;
        }
    }
    QVERIFY(items >= 20);
}

void tst_MenuItem::lookUpInAnotherProcess_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stops");
    QTest::newRow("an item of the menus") << "mnuExtraThumbs" << false;
    QTest::newRow("misspelt") << "mnuExtraTumbs" << true;
    QTest::newRow("case differs") << "mnuextrathumbs" << true;
    QTest::newRow("a toolbar button is no menu item") << "Nieuw" << true;
}

void tst_MenuItem::lookUpInAnotherProcess()
{
    QFETCH(QString, name);
    QFETCH(bool, stops);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(LookUpVariable), name);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));

    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus() == QProcess::CrashExit, stops);
    QCOMPARE(errors.contains(QStringLiteral("no menu item named %1").arg(name)), stops);
    if (!stops)
        QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(LookUpVariable))
        return lookUpInChildProcess();
    tst_MenuItem test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menuitem.moc"
