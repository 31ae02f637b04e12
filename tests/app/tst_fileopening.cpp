// Files and links from outside the main window: named to the program (as
// the command line and later starts hand them over) or dropped on it.
#include "app/ArgumentOpener.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "photos/basThumbs.h"
#include "photos/frmThumbs.h"
#include "platform/RichTextBox.h"
#include "support/MessageRecorder.h"
#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

using TestSupport::MessageRecorder;

// The caller owns the returned object and deletes it after the drop.
QMimeData *urlData(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// Sends a whole drag, entering, moving and dropping, to the widget under
// the point; returns whether the drop was taken as a copy.
bool dropOn(QWidget *window, const QPoint &point, QMimeData *data, Qt::DropActions actions)
{
    // childAt gives the deepest child under the point, so the events reach the widget a real drop
    // would reach; the window itself is used where there is none.
    QWidget *target = window->childAt(point);
    if (!target)
        target = window;
    const QPointF local = target->mapFrom(window, point);
    QDragEnterEvent enter(local.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag, as it would for a real one: no move or drop is sent.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(local.toPoint(), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(local, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Counts only a drop taken as a copy; a move or any other action reads as refused.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

} // namespace

class tst_FileOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAsTheMenusWould_data();
    void opensAsTheMenusWould();
    void folderOpensInTheExplorer();
    void openExplorerChangesFolder();
    void pageOpensInNewBrowser();
    void typedDocumentIsKept();

    void droppedFilesOpen_data();
    void droppedFilesOpen();
    void droppedTextStaysText();
    void moveOnlyDropIsRefused();

private:
    QString at(const QString &name) const { return m_files.filePath(name); }
    // Documents by caption, other children by form name, in window order.
    QStringList children() const;
    QWidget *dropPoint(const QString &place, QPoint *point) const;

    QTemporaryDir m_files;
    // A fresh configuration folder for each test, so settings saved by one test do not reach the
    // next.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    std::unique_ptr<QTemporaryDir> m_iniDir;
    frmMain *m_main = nullptr;
};

void tst_FileOpening::initTestCase()
{
    QVERIFY(m_files.isValid());
    // A failing QVERIFY inside the lambda returns only from the lambda; the failure is still
    // recorded.
    const auto write = [this](const char *name, const QByteArray &content) {
        QFile file(at(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // The plain text of this RTF is "Querida Ana", which droppedFilesOpen checks.
    write("carta.rtf", "{\\rtf1\\ansi Querida Ana\\par}");
    write("notas.txt", "notas de prueba");
    // Its title "Local" is what pageOpensInNewBrowser waits for.
    write("página.html", "<html><head><meta charset=\"utf-8\"><title>Local</title></head><body>hola</body></html>");
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("Fotos")));
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("Otras")));
}

void tst_FileOpening::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_iniDir = std::make_unique<QTemporaryDir>();
    // IniFilePath() gives a reference, so this assignment sends the photo explorer's ini file to
    // the temporary folder; cleanup() clears it again.
    basThumbs::IniFilePath() = m_iniDir->filePath(QStringLiteral("tarvelin.ini"));
    m_main = new frmMain;
    m_main->load();
    m_main->resize(1024, 768);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_FileOpening::cleanup()
{
    // The window goes before its folders, so nothing is written into a folder that has already
    // been removed.
    delete m_main;
    basThumbs::IniFilePath().clear();
    m_iniDir.reset();
    m_config.reset();
}

QStringList tst_FileOpening::children() const
{
    QStringList result;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        QWidget *form = sub->widget();
        const QString caption = form->windowTitle();
        // Strips the folder and its separator from a document's caption: "<folder>/carta.rtf"
        // becomes "carta.rtf".
        if (qobject_cast<frmDocument *>(form))
            result.append(caption.startsWith(m_files.path()) ? caption.mid(m_files.path().size() + 1) : caption);
        else
            result.append(form->objectName());
    }
    return result;
}

void tst_FileOpening::opensAsTheMenusWould_data()
{
    const QString notFound = QStringLiteral("No se encontró el archivo:\n");
    const QString notOpened = QStringLiteral("No se pudo abrir el documento:\n");

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("document into Documento 1") << QStringList{"carta.rtf"} << QStringList{"carta.rtf"} << QStringList();
    QTest::newRow("second document into a new one")
        << QStringList{"carta.rtf", "notas.txt"} << QStringList{"carta.rtf", "notas.txt"} << QStringList();
    QTest::newRow("folder leaves Documento 1")
        << QStringList{"Fotos"} << QStringList{"Documento 1", "frmThumbs"} << QStringList();
    QTest::newRow("document after a folder still takes Documento 1")
        << QStringList{"Fotos", "notas.txt"} << QStringList{"notas.txt", "frmThumbs"} << QStringList();
    // A missing document gets as far as loading and fails there, while a missing page or folder is
    // reported as not found before anything opens.
    QTest::newRow("missing document is reported by loading")
        << QStringList{"falta.rtf"} << QStringList{"Documento 1"} << QStringList{notOpened + at("falta.rtf")};
    QTest::newRow("missing later document leaves no empty one")
        << QStringList{"carta.rtf", "falta.txt"} << QStringList{"carta.rtf"}
        << QStringList{notOpened + at("falta.txt")};
    QTest::newRow("missing page and folder, the rest still opens")
        << QStringList{"falta.html", "nada/", "notas.txt"} << QStringList{"notas.txt"}
        << QStringList{notFound + at("falta.html"), notFound + at("nada")};
}

void tst_FileOpening::opensAsTheMenusWould()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, children);
    QFETCH(QStringList, messages);

    MessageRecorder recorder;
    // Relative names are resolved against the test's file folder.
    ArgumentOpener::open(m_main, arguments, m_files.path());
    QCOMPARE(this->children(), children);
    // Each message opens with the expected text; a document's adds the system's reason.
    const QStringList texts = recorder.texts();
    QCOMPARE(texts.size(), messages.size());
    // Compared by prefix, because a document's message ends with the system's reason.
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY2(texts.at(i).startsWith(messages.at(i)), qPrintable(texts.at(i)));
    for (const MessageRecorder::Message &message : recorder.messages()) {
        // The not-found message has the program's name as its title and no icon.
        if (message.text.startsWith(QStringLiteral("No se encontró el archivo:\n"))) {
            QCOMPARE(message.title, QStringLiteral("Tarvelin"));
            QCOMPARE(message.icon, QMessageBox::NoIcon);
        }
    }
    // A document that has just been opened has no changes to save.
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        if (auto *document = qobject_cast<frmDocument *>(sub->widget()))
            QVERIFY(!document->isModified());
    }
}

void tst_FileOpening::folderOpensInTheExplorer()
{
    // Last Path starts out at "Otras", so both checks below show the named folder wins over it and
    // is stored in its place.
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), at(QStringLiteral("Otras")));
    ArgumentOpener::open(m_main, {QStringLiteral("Fotos")}, m_files.path());
    auto *explorer = qobject_cast<frmThumbs *>(m_main->activeChild());
    QVERIFY(explorer);
    // Retried because the explorer takes up its folder later, not during open().
    QTRY_COMPARE(explorer->presenter().folder(), at(QStringLiteral("Fotos")));
    QTRY_COMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()),
                 at(QStringLiteral("Fotos")));
}

void tst_FileOpening::openExplorerChangesFolder()
{
    ArgumentOpener::open(m_main, {QStringLiteral("Fotos")}, m_files.path());
    auto *explorer = qobject_cast<frmThumbs *>(m_main->activeChild());
    QVERIFY(explorer);
    QTRY_COMPARE(explorer->presenter().folder(), at(QStringLiteral("Fotos")));

    ArgumentOpener::open(m_main, {QStringLiteral("Otras")}, m_files.path());
    // A second folder reuses the explorer that is already open instead of opening another.
    QCOMPARE(m_main->activeChild(), explorer);
    QTRY_COMPARE(explorer->presenter().folder(), at(QStringLiteral("Otras")));
    QCOMPARE(children(), QStringList({"Documento 1", "frmThumbs"}));
}

void tst_FileOpening::pageOpensInNewBrowser()
{
    ArgumentOpener::open(m_main, {QStringLiteral("página.html")}, m_files.path());
    QWidget *browser = m_main->activeChild();
    QVERIFY(browser);
    QCOMPARE(browser->objectName(), QStringLiteral("frmWebBrowser"));
    auto *view = browser->findChild<QWebEngineView *>();
    QVERIFY(view);
    // The spies are set up before waiting, so every address the view takes on is recorded.
    QSignalSpy addresses(view, &QWebEngineView::urlChanged);
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    // The browser engine can be slow to start, hence the 30 s limit.
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), QUrl::fromLocalFile(at(QStringLiteral("página.html"))), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 30000);
    QCOMPARE(view->title(), QStringLiteral("Local"));
    QCOMPARE(children(), QStringList({"Documento 1", "frmWebBrowser"}));
    // Straight to the page: the home page was never on the way.
    for (const QList<QVariant> &change : std::as_const(addresses))
        QCOMPARE(change.first().toUrl(), QUrl::fromLocalFile(at(QStringLiteral("página.html"))));
    // A single history entry means the page was the first and only one loaded.
    QCOMPARE(view->history()->count(), 1);
}

void tst_FileOpening::typedDocumentIsKept()
{
    QWidget *typing = TestSupport::focusForTyping(m_main->activeDocument()->rtfText());
    QVERIFY(typing);
    QTest::keyClicks(typing, QStringLiteral("mio"));
    // "Documento 1" has typed text, so the letter must open in a new window and leave that text in
    // place.
    ArgumentOpener::open(m_main, {QStringLiteral("carta.rtf")}, m_files.path());
    QCOMPARE(children(), QStringList({"Documento 1", "carta.rtf"}));
    QCOMPARE(
        qobject_cast<frmDocument *>(m_main->mdiArea()->subWindowList().first()->widget())->rtfText()->toPlainText(),
        QStringLiteral("mio"));
}

QWidget *tst_FileOpening::dropPoint(const QString &place, QPoint *point) const
{
    // Picks the widget for the place ("text", "toolbar" or the window area) and gives its centre
    // in main-window coordinates.
    QWidget *widget = nullptr;
    if (place == QLatin1String("text"))
        widget = m_main->activeDocument()->rtfText()->viewport();
    else if (place == QLatin1String("toolbar"))
        widget = m_main->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    else
        widget = m_main->mdiArea()->viewport();
    *point = widget->mapTo(m_main, QPoint(widget->width() / 2, widget->height() / 2));
    return widget;
}

void tst_FileOpening::droppedFilesOpen_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("closeDocument");
    QTest::newRow("document text") << "text" << false;
    QTest::newRow("toolbar") << "toolbar" << false;
    QTest::newRow("empty window area") << "area" << true;
}

void tst_FileOpening::droppedFilesOpen()
{
    QFETCH(QString, place);
    QFETCH(bool, closeDocument);
    // With every window closed, a drop on the window area's centre lands on the area itself.
    if (closeDocument) {
        m_main->mdiArea()->closeAllSubWindows();
        QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    }
    QPoint point;
    QVERIFY(dropPoint(place, &point)->isVisible());
    QMimeData *data = urlData(
        {QUrl::fromLocalFile(at(QStringLiteral("carta.rtf"))), QUrl::fromLocalFile(at(QStringLiteral("notas.txt")))});
    // Copy and move are both offered, and the drop must be taken as a copy.
    QVERIFY(dropOn(m_main, point, data, Qt::CopyAction | Qt::MoveAction));
    delete data;
    // Retried because the files may open only after the drop event has returned.
    QTRY_COMPARE(children(), QStringList({"carta.rtf", "notas.txt"}));
    const auto *letter = qobject_cast<frmDocument *>(m_main->mdiArea()->subWindowList().first()->widget());
    QCOMPARE(letter->rtfText()->toPlainText(), QStringLiteral("Querida Ana"));
}

void tst_FileOpening::droppedTextStaysText()
{
    QPoint point;
    dropPoint(QStringLiteral("text"), &point);
    auto *data = new QMimeData;
    data->setText(QStringLiteral("soltado"));
    // Text dropped on the document goes into it instead of opening a window.
    QVERIFY(dropOn(m_main, point, data, Qt::CopyAction));
    delete data;
    QCOMPARE(m_main->activeDocument()->rtfText()->toPlainText(), QStringLiteral("soltado"));
    QCOMPARE(children(), QStringList({"Documento 1"}));
}

void tst_FileOpening::moveOnlyDropIsRefused()
{
    QPoint point;
    dropPoint(QStringLiteral("area"), &point);
    QMimeData *data = urlData({QUrl::fromLocalFile(at(QStringLiteral("carta.rtf")))});
    // Only a move is offered, so the drop is refused.
    QVERIFY(!dropOn(m_main, point, data, Qt::MoveAction));
    delete data;
    // Lets any queued opening run before the windows are counted.
    QCoreApplication::processEvents();
    QCOMPARE(children(), QStringList({"Documento 1"}));
}

QTEST_MAIN(tst_FileOpening)
#include "tst_fileopening.moc"
