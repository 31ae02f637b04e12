/*
 * Tests loading of the web engine module. Given the module at modulePath, createBrowser builds a
 * WebEngineBrowser parented to the given widget. Given a path that cannot be loaded, it builds a
 * plain WebBrowserControl holding a QLabel named unavailableMessage, whose Spanish text names the
 * file, and that view must answer every request with an empty or false result. startBlocker must
 * give a reason only when running as root with the sandbox on, and a real view must load a local
 * page and report its title.
 */
#include "platform/WebBrowserControl.h"
#include "platform/WebEngineModule.h"
#include "webengine/WebEngineBrowser.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_WebEngineModule : public QObject
{
    Q_OBJECT

private slots:
    void moduleBesideTheLibraryMakesPageViews();
    void unloadableModuleGivesAViewThatSaysWhy_data();
    void unloadableModuleGivesAViewThatSaysWhy();
    void conditionsChromiumCannotStartUnder_data();
    void conditionsChromiumCannotStartUnder();
    void pageViewShowsAPage();

private:
    // Created with the test object and removed with it, so files written by a data function still
    // exist when its test runs.
    QTemporaryDir m_folder;
};

void tst_WebEngineModule::moduleBesideTheLibraryMakesPageViews()
{
    QVERIFY2(QFile::exists(WebEngineModule::modulePath()), qPrintable(WebEngineModule::modulePath()));
    QWidget window;
    WebBrowserControl *view = WebEngineModule::createBrowser(&window);
    QVERIFY(qobject_cast<WebEngineBrowser *>(view));
    QCOMPARE(view->parentWidget(), &window);
    // With no unavailableMessage label anywhere under window, the real view was made and not the
    // fallback.
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("unavailableMessage")));
}

void tst_WebEngineModule::unloadableModuleGivesAViewThatSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    QVERIFY(m_folder.isValid());
    // A file with the module's name but plain text content, so loading fails on its format rather
    // than on its absence.
    const QString notALibrary = m_folder.filePath(QStringLiteral("libtarvelin-webengine.so"));
    QFile file(notALibrary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a shared library");
    file.close();

    QTest::newRow("missing") << m_folder.filePath(QStringLiteral("absent/libtarvelin-webengine.so"));
    QTest::newRow("not a library") << notALibrary;
    // A real library without the module's entry point: the program's own.
    QTest::newRow("no entry point")
        << QFileInfo(WebEngineModule::modulePath()).dir().filePath(QStringLiteral("libtarvelin.so"));
}

void tst_WebEngineModule::unloadableModuleGivesAViewThatSaysWhy()
{
    QFETCH(QString, path);
    QWidget window;
    // Declared after window, the unique_ptr deletes the view first, which also takes it out of
    // window's children.
    std::unique_ptr<WebBrowserControl> view(WebEngineModule::createBrowser(path, &window));
    QVERIFY(view);
    QVERIFY(!qobject_cast<WebEngineBrowser *>(view.get()));

    // The label is looked for under the view itself, so the message belongs to the fallback view.
    auto *message = view->findChild<QLabel *>(QStringLiteral("unavailableMessage"));
    QVERIFY(message);
    QVERIFY2(message->text().startsWith(QStringLiteral("No se pudo cargar el navegador web:\n")),
             qPrintable(message->text()));
    // The reason names the file, so the user knows what is missing or broken.
    QVERIFY2(message->text().contains(QFileInfo(path).fileName()), qPrintable(message->text()));

    // Every request finds no page, and none fails.
    view->navigate(QStringLiteral("https://example.org/"));
    // Each call below must return without effect: not busy, no history, no URL, no body and no
    // links.
    view->goHome();
    QVERIFY(!view->busy());
    QVERIFY(!view->goBack());
    QVERIFY(!view->goForward());
    QVERIFY(view->locationUrl().isEmpty());
    QVERIFY(!view->bodyInnerHtml());
    QVERIFY(view->links().isEmpty());
}

void tst_WebEngineModule::conditionsChromiumCannotStartUnder_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("sandboxDisabled");
    QTest::addColumn<QString>("reasonStart");

    QTest::newRow("user") << false << false << "";
    QTest::newRow("user with the sandbox off") << false << true << "";
    QTest::newRow("root with the sandbox off") << true << true << "";
    QTest::newRow("root with the sandbox on")
        << true << false << "Tarvelin se está ejecutando como administrador (root)";
}

void tst_WebEngineModule::conditionsChromiumCannotStartUnder()
{
    QFETCH(bool, root);
    QFETCH(bool, sandboxDisabled);
    QFETCH(QString, reasonStart);

    WebEngineModule::StartConditions conditions;
    conditions.runningAsRoot = root;
    conditions.sandboxDisabled = sandboxDisabled;
    const QString reason = WebEngineModule::startBlocker(conditions);
    // An empty expected reason means no blocker; otherwise only the start is compared, so the rest
    // of the message may change.
    if (reasonStart.isEmpty())
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
    else
        QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
}

void tst_WebEngineModule::pageViewShowsAPage()
{
    // The engine starts in software, without OpenGL, and the view loads a page.
    QWidget window;
    window.resize(400, 300);
    std::unique_ptr<WebBrowserControl> view(WebEngineModule::createBrowser(&window));
    QVERIFY(qobject_cast<WebEngineBrowser *>(view.get()));
    QVERIFY(!view->findChild<QLabel *>(QStringLiteral("unavailableMessage")));

    QVERIFY(m_folder.isValid());
    const QString page = m_folder.filePath(QStringLiteral("hola.html"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Hola</title></head><body>Hola</body></html>");
    file.close();
    window.show();
    view->navigate(page);
    // Polls for up to 30 s until the view reports the page's title as its location name.
    QTRY_COMPARE_WITH_TIMEOUT(view->locationName(), QStringLiteral("Hola"), 30000);
}

QTEST_MAIN(tst_WebEngineModule)
#include "tst_webenginemodule.moc"
