#include "support/EventWait.h"
#include "support/LocalHttpServer.h"
#include "support/ModalScript.h"
#include "support/NewWindowPages.h"
#include "support/SelfSignedServer.h"
#include "support/TestSupport.h"
#include "webengine/LoginDialog.h"
#include "webengine/WebEngineBrowser.h"
#include "webengine/WebPageAnswers.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>

using TestSupport::LocalHttpServer;
namespace NewWindowPages = TestSupport::NewWindowPages;
using TestSupport::waitUntil;

namespace {

const QByteArray PopupPage = "<html><head><title>Sin pedir</title></head><body><script>"
                             "document.title = 'abierta: ' + (window.open('/target') !== null)"
                             "</script></body></html>";
const QByteArray TargetPage = "<html><head><title>Destino</title></head><body>destino</body></html>";

QByteArray fileContents(qsizetype size)
{
    QByteArray data;
    data.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        data.append(char('a' + i % 26));
    return data;
}

QByteArray pdfDocument()
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Documento PDF"));
    painter.end();
    return data;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class tst_WebPageRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newWindowRequests_data();
    void newWindowRequests();
    void downloadLandsCompleteUnderItsName();
    void cancelledDownloadLeavesNothing();
    void hostileDownloadNameIsOfferedClean();
    void loginIsAskedForOnce_data();
    void loginIsAskedForOnce();
    void untrustedCertificateShowsErrorPage();
    void permissionRequests_data();
    void permissionRequests();
    void pdfOpensInTheBrowser();

private:
    bool load(const QUrl &url);
    static std::unique_ptr<ModalScript> answerModal(const std::function<bool(QWidget *)> &answer);
    QWidget *pressInPage(Qt::Key key);

    LocalHttpServer m_server;
    QTemporaryDir m_downloads;
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    std::unique_ptr<WebEngineBrowser> m_browser;
    std::vector<std::unique_ptr<WebEngineBrowser>> m_opened;
};

void tst_WebPageRequests::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.addPage(QStringLiteral("/link"), NewWindowPages::Link);
    m_server.addPage(QStringLiteral("/script"), NewWindowPages::Script);
    m_server.addPage(QStringLiteral("/popup"), PopupPage);
    m_server.addPage(QStringLiteral("/target"), TargetPage);
    m_server.addPage(QStringLiteral("/document.pdf"), pdfDocument(), "application/pdf");
    qputenv("XDG_DOWNLOAD_DIR", QFile::encodeName(m_downloads.path()));
}

void tst_WebPageRequests::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_browser = std::make_unique<WebEngineBrowser>();
    m_browser->setWindowOpener([this] {
        m_opened.push_back(std::make_unique<WebEngineBrowser>());
        m_opened.back()->resize(320, 240);
        m_opened.back()->show();
        return m_opened.back().get();
    });
    m_browser->resize(640, 480);
    m_browser->show();
}

void tst_WebPageRequests::cleanup()
{
    m_opened.clear();
    m_browser.reset();
    m_config.reset();
    for (const QString &name : filesIn(m_downloads.path()))
        QFile::remove(m_downloads.filePath(name));
}

bool tst_WebPageRequests::load(const QUrl &url)
{
    QSignalSpy finished(m_browser->view(), &QWebEngineView::loadFinished);
    m_browser->navigate(url.toString());
    return finished.wait(20000);
}

// The dialogs run inside the engine's signals, so they are answered from
// the event loop: the first by answer, any further one rejected, as is the
// first when answer does not expect it.
std::unique_ptr<ModalScript> tst_WebPageRequests::answerModal(const std::function<bool(QWidget *)> &answer)
{
    return std::make_unique<ModalScript>(QList<ModalScript::Answer>{[answer](QWidget *modal) { answer(modal); }});
}

// Sends a key to the page as a person would: to the widget that has the
// focus, once the page says that it has the keyboard.
QWidget *tst_WebPageRequests::pressInPage(Qt::Key key)
{
    QWidget *surface = m_browser->view()->focusProxy() ? m_browser->view()->focusProxy() : m_browser->view();
    QWidget *focused = TestSupport::focusForTyping(surface);
    if (!focused || !waitUntil([this] { return m_browser->locationName() == QLatin1String("Lista"); }))
        return nullptr;
    QTest::keyClick(focused, key);
    return focused;
}

void tst_WebPageRequests::newWindowRequests_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("pressKey");
    QTest::addColumn<int>("windows");

    QTest::newRow("link with a target") << "/link" << true << 1;
    QTest::newRow("window.open on a key press") << "/script" << true << 1;
    QTest::newRow("window.open without a gesture") << "/popup" << false << 0;
}

void tst_WebPageRequests::newWindowRequests()
{
    QFETCH(QString, page);
    QFETCH(bool, pressKey);
    QFETCH(int, windows);

    const int targetRequests = m_server.requestCount(QStringLiteral("/target"));
    QVERIFY(load(m_server.url(page)));
    if (pressKey) {
        QVERIFY(pressInPage(Qt::Key_Return));
        QVERIFY2(waitUntil([this] { return !m_opened.empty() && !m_opened.front()->busy(); }),
                 qPrintable(QStringLiteral("%1 windows, page %2").arg(m_opened.size()).arg(m_browser->locationName())));
    } else {
        // The page's own report of what window.open gave it.
        QVERIFY(waitUntil([this] { return m_browser->locationName().startsWith(u"abierta"); }));
        QCOMPARE(m_browser->locationName(), QStringLiteral("abierta: false"));
    }
    QCOMPARE(int(m_opened.size()), windows);
    QCOMPARE(m_server.requestCount(QStringLiteral("/target")) - targetRequests, windows);
    if (windows > 0) {
        QCOMPARE(m_opened.front()->locationUrl(), m_server.url(QStringLiteral("/target")).toString());
        QCOMPARE(m_opened.front()->locationName(), QStringLiteral("Destino"));
        QCOMPARE(m_browser->locationUrl(), m_server.url(page).toString());
    }
}

void tst_WebPageRequests::downloadLandsCompleteUnderItsName()
{
    const QByteArray contents = fileContents(300000);
    m_server.addDownload(QStringLiteral("/informe"), contents, QStringLiteral("informe anual.txt"));
    const QString target = m_downloads.filePath(QStringLiteral("informe anual.txt"));
    QStringList asked;
    const auto script = answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        asked << dialog->windowTitle() << QDir(dialog->directory()).canonicalPath()
              << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        TestSupport::chooseInFileDialog(dialog, target);
        return true;
    });
    QSignalSpy status(m_browser.get(), &WebBrowserControl::statusTextChange);
    m_browser->navigate(m_server.url(QStringLiteral("/informe")).toString());

    QVERIFY(waitUntil([&] { return !status.isEmpty() && m_browser->statusText().isEmpty(); }));
    QCOMPARE(asked, (QStringList{QStringLiteral("Guardar como..."), QDir(m_downloads.path()).canonicalPath(),
                                 QStringLiteral("informe anual.txt")}));
    QVERIFY(status.first().at(0).toString().contains(u"informe anual.txt"));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), contents);
    QCOMPARE(filesIn(m_downloads.path()), QStringList{QStringLiteral("informe anual.txt")});
}

void tst_WebPageRequests::hostileDownloadNameIsOfferedClean()
{
    // The right-to-left override would show "factura\u202Etxt.exe" as "facturaexe.txt".
    m_server.addDownload(QStringLiteral("/factura"), fileContents(1000), QString::fromUtf8("factura\u202Etxt.exe"));
    QString offered;
    const auto script = answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        dialog->reject();
        return true;
    });
    m_browser->navigate(m_server.url(QStringLiteral("/factura")).toString());

    QVERIFY(waitUntil([&] { return !offered.isEmpty(); }));
    QCOMPARE(offered, QStringLiteral("facturatxt.exe"));
    QVERIFY(waitUntil([&] { return m_browser->statusText().isEmpty(); }));
    QCOMPARE(filesIn(m_downloads.path()), QStringList());
}

void tst_WebPageRequests::cancelledDownloadLeavesNothing()
{
    m_server.addDownload(QStringLiteral("/grande"), fileContents(4000000), QStringLiteral("grande.bin"), 200000);
    const QString target = m_downloads.filePath(QStringLiteral("grande.bin"));
    const auto script = answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog)
            TestSupport::chooseInFileDialog(dialog, target);
        return dialog != nullptr;
    });
    QSignalSpy progress(m_browser.get(), &WebBrowserControl::progressChange);
    m_browser->navigate(m_server.url(QStringLiteral("/grande")).toString());
    QVERIFY(waitUntil([&] { return !progress.isEmpty() && progress.last().at(0).toLongLong() > 0; }));
    QVERIFY(m_browser->statusText().contains(u"grande.bin"));
    QVERIFY(!QFile::exists(target));

    m_browser->stop();
    QVERIFY(waitUntil([&] { return m_browser->statusText().isEmpty() && filesIn(m_downloads.path()).isEmpty(); }));
    QCOMPARE(progress.last().at(1).toLongLong(), 0);
    QVERIFY(!QFile::exists(target));
}

void tst_WebPageRequests::loginIsAskedForOnce_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("title");

    QTest::newRow("right credentials") << true << "Privada";
    QTest::newRow("cancelled") << false << "";
}

void tst_WebPageRequests::loginIsAskedForOnce()
{
    QFETCH(bool, answer);
    QFETCH(QString, title);

    // A server of its own: the engine remembers a login for its origin.
    LocalHttpServer server;
    QVERIFY(server.listen());
    server.addProtectedPage(QStringLiteral("/privada"),
                            "<html><head><title>Privada</title></head><body>p</body></html>",
                            QStringLiteral("Zona de prueba"), QStringLiteral("ana"), QStringLiteral("secreto"));
    QString dialogTitle;
    QString prompt;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    const auto script = answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<LoginDialog *>(modal);
        if (!dialog)
            return false;
        dialogTitle = dialog->windowTitle();
        prompt = dialog->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text();
        auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("txtUserName"));
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        echo = password->echoMode();
        if (!answer) {
            if (QWidget *focused = TestSupport::focusForTyping(user))
                QTest::keyClick(focused, Qt::Key_Escape);
            return true;
        }
        return TestSupport::typeInto(user, QStringLiteral("ana"), Qt::Key_Tab)
               && TestSupport::typeInto(password, QStringLiteral("secreto"));
    });
    QSignalSpy finished(m_browser->view(), &QWebEngineView::loadFinished);
    m_browser->navigate(server.url(QStringLiteral("/privada")).toString());

    QVERIFY(finished.wait(20000));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(script->titles.size(), 1);
    QCOMPARE(dialogTitle, QStringLiteral("Identificación"));
    QVERIFY2(prompt.contains(WebPageAnswers::siteName(server.url(QString()))), qPrintable(prompt));
    QVERIFY2(prompt.contains(u"Zona de prueba"), qPrintable(prompt));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(m_browser->locationName() == QLatin1String("Privada"), !title.isEmpty());
    QCOMPARE(server.requestCount(QStringLiteral("/privada")), answer ? 2 : 1);
}

void tst_WebPageRequests::untrustedCertificateShowsErrorPage()
{
    TestSupport::SelfSignedServer server(
        "<html><head><title>Secreta</title></head><body>contenido secreto</body></html>");
    QVERIFY2(server.start(), qPrintable(server.error()));
    QSignalSpy downloaded(m_browser.get(), &WebBrowserControl::downloadComplete);
    m_browser->navigate(server.url(QStringLiteral("/")).toString());
    QVERIFY(downloaded.wait(30000));

    QCOMPARE(m_browser->locationName(), QStringLiteral("Error de certificado"));
    const QString body = m_browser->bodyInnerHtml().value_or(QString());
    QVERIFY2(body.contains(WebPageAnswers::siteName(server.url(QString()))), qPrintable(body));
    QVERIFY2(!body.contains(u"contenido secreto"), qPrintable(body));
    QVERIFY(!m_browser->busy());
}

void tst_WebPageRequests::permissionRequests_data()
{
    QTest::addColumn<QString>("pageScript");
    QTest::addColumn<bool>("onYes");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("answer");

    const QString notification =
        QStringLiteral("Notification.requestPermission().then(function (p) { document.title = p; })");
    const QString location =
        QStringLiteral("navigator.geolocation.getCurrentPosition(function () { document.title = 'ubicada'; },"
                       " function (e) { document.title = e.code == e.PERMISSION_DENIED ? 'denied' : 'granted'; })");
    QTest::newRow("notifications, Enter takes the default")
        << notification << false << Qt::Key_Return << "mostrar notificaciones"
        << "denied";
    QTest::newRow("notifications, Escape") << notification << false << Qt::Key_Escape << "mostrar notificaciones"
                                           << "denied";
    QTest::newRow("notifications, Yes") << notification << true << Qt::Key_Space << "mostrar notificaciones"
                                        << "granted";
    QTest::newRow("location, Enter takes the default") << location << false << Qt::Key_Return << "conocer su ubicación"
                                                       << "denied";
}

void tst_WebPageRequests::permissionRequests()
{
    QFETCH(QString, pageScript);
    QFETCH(bool, onYes);
    QFETCH(Qt::Key, key);
    QFETCH(QString, feature);
    QFETCH(QString, answer);

    QString path = QStringLiteral("/permiso/") + QString::fromLatin1(QTest::currentDataTag());
    const QUrl url = m_server.url(path.replace(u' ', u'_').replace(u',', u'_'));
    m_server.addPage(url.path(), "<html><head><title>Pide</title></head><body><script>" + pageScript.toUtf8()
                                     + "</script></body></html>");
    QString title;
    QString text;
    const auto script = answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        title = box->windowTitle();
        text = box->text();
        // Yes is chosen by moving to it; the other keys go where the box put the focus.
        QWidget *focused = onYes ? TestSupport::focusForTyping(box->button(QMessageBox::Yes))
                                 : (QTest::qWaitForWindowActive(box) ? QApplication::focusWidget() : nullptr);
        if (!focused)
            return false;
        QTest::keyClick(focused, key);
        return true;
    });
    m_browser->navigate(url.toString());

    QVERIFY(waitUntil([this] {
        return m_browser->locationName() != QLatin1String("Pide") && !m_browser->locationName().isEmpty()
               && !m_browser->locationName().startsWith(u"127.0.0.1");
    }));
    QCOMPARE(m_browser->locationName(), answer);
    QCOMPARE(title, QStringLiteral("Permiso"));
    QVERIFY2(text.contains(WebPageAnswers::siteName(url)), qPrintable(text));
    QVERIFY2(text.contains(feature), qPrintable(text));
}

void tst_WebPageRequests::pdfOpensInTheBrowser()
{
    QSignalSpy downloads(m_browser->view()->page()->profile(), &QWebEngineProfile::downloadRequested);
    const QUrl url = m_server.url(QStringLiteral("/document.pdf"));
    QSignalSpy finished(m_browser->view(), &QWebEngineView::loadFinished);
    m_browser->navigate(url.toString());
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.last().at(0).toBool());
    QCOMPARE(m_browser->locationUrl(), url.toString());
    QCOMPARE(downloads.count(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

QTEST_MAIN(tst_WebPageRequests)
#include "tst_webpagerequests.moc"
