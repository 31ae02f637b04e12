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
    void hostWithoutSharedContextsGetsAViewThatSaysWhy();

private:
    QTemporaryDir m_folder;
};

void tst_WebEngineModule::moduleBesideTheLibraryMakesPageViews()
{
    QVERIFY2(QFile::exists(WebEngineModule::modulePath()), qPrintable(WebEngineModule::modulePath()));
    QWidget window;
    WebBrowserControl *view = WebEngineModule::createBrowser(&window);
    QVERIFY(qobject_cast<WebEngineBrowser *>(view));
    QCOMPARE(view->parentWidget(), &window);
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("unavailableMessage")));
}

void tst_WebEngineModule::unloadableModuleGivesAViewThatSaysWhy_data()
{
    QTest::addColumn<QString>("path");
    QVERIFY(m_folder.isValid());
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
    std::unique_ptr<WebBrowserControl> view(WebEngineModule::createBrowser(path, &window));
    QVERIFY(view);
    QVERIFY(!qobject_cast<WebEngineBrowser *>(view.get()));

    auto *message = view->findChild<QLabel *>(QStringLiteral("unavailableMessage"));
    QVERIFY(message);
    QVERIFY2(message->text().startsWith(QStringLiteral("No se pudo cargar el navegador web:\n")),
             qPrintable(message->text()));
    // The reason names the file, so the user knows what is missing or broken.
    QVERIFY2(message->text().contains(QFileInfo(path).fileName()), qPrintable(message->text()));

    // Every request finds no page, and none fails.
    view->navigate(QStringLiteral("https://example.org/"));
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
    QTest::addColumn<bool>("sharedContexts");
    QTest::addColumn<QString>("reasonStart");

    QTest::newRow("user") << false << false << true << "";
    QTest::newRow("root with the sandbox off") << true << true << true << "";
    QTest::newRow("root with the sandbox on")
        << true << false << true << "Tarvelin se está ejecutando como administrador (root)";
    QTest::newRow("no shared contexts") << false << false << false
                                        << "La aplicación se creó sin compartir los contextos de OpenGL";
}

void tst_WebEngineModule::conditionsChromiumCannotStartUnder()
{
    QFETCH(bool, root);
    QFETCH(bool, sandboxDisabled);
    QFETCH(bool, sharedContexts);
    QFETCH(QString, reasonStart);

    WebEngineModule::StartConditions conditions;
    conditions.runningAsRoot = root;
    conditions.sandboxDisabled = sandboxDisabled;
    conditions.sharedOpenGLContexts = sharedContexts;
    const QString reason = WebEngineModule::startBlocker(conditions);
    if (reasonStart.isEmpty())
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
    else
        QVERIFY2(reason.startsWith(reasonStart), qPrintable(reason));
}

void tst_WebEngineModule::hostWithoutSharedContextsGetsAViewThatSaysWhy()
{
    // A host that made its QApplication without the attribute; the web
    // engine would end the process on its first page.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    QWidget window;
    std::unique_ptr<WebBrowserControl> view(WebEngineModule::createBrowser(&window));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);

    QVERIFY(!qobject_cast<WebEngineBrowser *>(view.get()));
    auto *message = view->findChild<QLabel *>(QStringLiteral("unavailableMessage"));
    QVERIFY(message);
    QCOMPARE(message->text(), QStringLiteral("No se pudo cargar el navegador web:\nLa aplicación se creó sin compartir "
                                             "los contextos de OpenGL (Qt::AA_ShareOpenGLContexts), que el motor "
                                             "web necesita."));
}

QTEST_MAIN(tst_WebEngineModule)
#include "tst_webenginemodule.moc"
