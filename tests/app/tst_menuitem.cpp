// The frame's menu items as tests and screen readers outside the program
// find them: by name, among the window's own children. Every item the user
// sees is there under a name of its own, and a name that differs in any way
// finds nothing, so a slip in a name shows as a failed lookup, not as the
// wrong item.
#include "app/frmMain.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

class tst_MenuItem : public QObject
{
    Q_OBJECT

private slots:
    void everyItemInTheMenusIsFoundByName();
    void lookUpByName_data();
    void lookUpByName();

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
            const QString name = item->objectName();
            QVERIFY2(!name.isEmpty(), qPrintable(item->text()));
            QCOMPARE(window.findChild<QAction *>(name, Qt::FindDirectChildrenOnly), item);
            QCOMPARE(window.findChildren<QAction *>(name).size(), 1);
            ++items;
        }
    }
    QVERIFY(items >= 20);
}

void tst_MenuItem::lookUpByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("an item of the menus") << "mnuExtraThumbs" << true;
    QTest::newRow("misspelt") << "mnuExtraTumbs" << false;
    QTest::newRow("case differs") << "mnuextrathumbs" << false;
    QTest::newRow("a toolbar button is no menu item") << "Nieuw" << false;
}

void tst_MenuItem::lookUpByName()
{
    QFETCH(QString, name);
    QFETCH(bool, found);

    frmMain window;
    QAction *item = window.findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    QCOMPARE(item != nullptr, found);
    if (found)
        QCOMPARE(item->text(), QStringLiteral("&FotoExplorador"));
}

QTEST_MAIN(tst_MenuItem)

#include "tst_menuitem.moc"
