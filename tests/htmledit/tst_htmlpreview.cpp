/*
 * Tests the editor's preview against the real web view: clicking Vista writes the editor text to
 * the file at frmEditor::previewFilePath and shows it in a frmBrowser child of the same MDI area.
 * Page loads finish asynchronously, so checks on titles, addresses and body wait for up to
 * PageTimeoutMs. The preview file is shared by every test, so it is removed before and after each
 * one; otherwise a leftover file or folder would change the next test. The checks also cover reuse
 * of one browser window, its address history, a failed write and the menus when the editor sits
 * beside the preview.
 */
#include "app/frmMain.h"
#include "htmledit/HtmlSourceFile.h"
#include "htmledit/frmBrowser.h"
#include "htmledit/frmEditor.h"
#include "platform/RichTextBox.h"
#include "support/Recorders.h"
#include "support/TestSupport.h"
#include "webengine/WebEngineBrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Upper bound, in milliseconds, for each wait on the web view.
constexpr int PageTimeoutMs = 20000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // Gives empty bytes when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The editor's preview through the real page view. All tests that touch the
// preview file beside the program live here.
class tst_HtmlPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void previewShowsTheTemplatePage();
    void previewReusesOneWindow();
    void addressBoxVisitsLocalPages();
    void unwritablePreviewFileShowsMessage();
    void editorBesidePreview();

private:
    static void removePreviewFile();
    frmBrowser *openBrowser() const;
    int browserCount() const;
    void preview() const
    {
        QTest::mouseClick(m_editor->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    }
    static QString previewUrl() { return QUrl::fromLocalFile(frmEditor::previewFilePath()).toString(); }

    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    frmMain *m_main = nullptr;
    QPointer<frmEditor> m_editor;
};

// The unwritable-preview test leaves a folder at the preview path, so a folder is removed
// recursively and a plain file is simply deleted.
void tst_HtmlPreview::removePreviewFile()
{
    const QString path = frmEditor::previewFilePath();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void tst_HtmlPreview::init()
{
    removePreviewFile();
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_main = new frmMain;
    m_main->resize(1200, 800);
    m_main->show();
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraEditor"))->trigger();
    m_editor = qobject_cast<frmEditor *>(m_main->activeChild());
    QVERIFY(m_editor);
}

void tst_HtmlPreview::cleanup()
{
    delete m_main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    removePreviewFile();
    m_config.reset();
}

// Returns the first browser child found in the MDI area, or null if there is none.
frmBrowser *tst_HtmlPreview::openBrowser() const
{
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        if (auto *browser = qobject_cast<frmBrowser *>(sub->widget()))
            return browser;
    }
    return nullptr;
}

int tst_HtmlPreview::browserCount() const
{
    int count = 0;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
        count += qobject_cast<frmBrowser *>(sub->widget()) ? 1 : 0;
    return count;
}

void tst_HtmlPreview::previewShowsTheTemplatePage()
{
    preview();
    // The ASCII-only template is written as it is, with no byte order mark, followed by a CRLF.
    QCOMPARE(readAll(frmEditor::previewFilePath()), (HtmlSourceFile::templateText() + "\r\n").toUtf8());

    frmBrowser *browser = openBrowser();
    QVERIFY(browser);
    QCOMPARE(m_main->activeChild(), browser);
    QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(), QStringLiteral("Web Page"), PageTimeoutMs);
    auto *view = browser->findChild<WebEngineBrowser *>(QStringLiteral("brwWebBrowser"));
    QVERIFY(view);
    QCOMPARE(view->locationUrl(), previewUrl());
    auto *box = browser->findChild<QComboBox *>(QStringLiteral("cboAddress"));
    QTRY_COMPARE_WITH_TIMEOUT(box->currentText(), previewUrl(), PageTimeoutMs);
    // After one preview the address history holds just the preview file's URL.
    QCOMPARE(TestSupport::comboEntries(box), QStringList{previewUrl()});
    // The template's body holds nothing but its closing comment.
    QString body = view->bodyInnerHtml().value_or(QStringLiteral("<none>"));
    // Removes all comments, across lines; the greedy match runs from the first comment start to
    // the last comment end.
    body.remove(QRegularExpression(QStringLiteral("<!--.*-->"), QRegularExpression::DotMatchesEverythingOption));
    QCOMPARE(body.trimmed(), QString());
}

void tst_HtmlPreview::previewReusesOneWindow()
{
    preview();
    QPointer<frmBrowser> first = openBrowser();
    QVERIFY(first);
    QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Web Page"), PageTimeoutMs);

    const QString page = QStringLiteral("<HTML><HEAD><TITLE>Segunda</TITLE></HEAD><BODY>año</BODY></HTML>");
    m_editor->richTextBox()->setText(page);
    preview();
    // Text beyond ASCII goes out as UTF-8 behind a byte order mark.
    QCOMPARE(readAll(frmEditor::previewFilePath()), "\xef\xbb\xbf" + page.toUtf8() + "\r\n");
    // The second preview reloads the same browser window instead of opening another.
    QCOMPARE(openBrowser(), first.data());
    QCOMPARE(browserCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Segunda"), PageTimeoutMs);
    auto *view = first->findChild<WebEngineBrowser *>(QStringLiteral("brwWebBrowser"));
    QTRY_COMPARE_WITH_TIMEOUT(view->bodyInnerHtml().value_or(QString()).trimmed(), QStringLiteral("año"),
                              PageTimeoutMs);
    QCOMPARE(TestSupport::comboEntries(first->findChild<QComboBox *>(QStringLiteral("cboAddress"))),
             QStringList{previewUrl()});

    // Closed, it comes back afresh at the next preview.
    first->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    // After its window was closed, the browser is made again and shows the latest editor text.
    preview();
    QVERIFY(openBrowser());
    QCOMPARE(browserCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(openBrowser()->windowTitle(), QStringLiteral("Segunda"), PageTimeoutMs);
}

void tst_HtmlPreview::addressBoxVisitsLocalPages()
{
    QTemporaryDir pages;
    const QString other = pages.filePath(QStringLiteral("otra.html"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Otra</title></head><body>x</body></html>");
    file.close();
    const QString otherUrl = QUrl::fromLocalFile(other).toString();

    preview();
    frmBrowser *browser = openBrowser();
    auto *box = browser->findChild<QComboBox *>(QStringLiteral("cboAddress"));
    QTRY_COMPARE_WITH_TIMEOUT(box->currentText(), previewUrl(), PageTimeoutMs);

    // A local path typed into the address box is opened as a file URL and put at the top of the
    // history.
    QVERIFY(TestSupport::typeInto(box, other));
    QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(), QStringLiteral("Otra"), PageTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::comboEntries(box), (QStringList{otherUrl, previewUrl()}), PageTimeoutMs);

    // Choosing the older entry goes there and moves it to the top.
    box->setFocus();
    // Key_Down picks the older entry; the page reloads and the entry moves to the top of the list.
    QTest::keyClick(box, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(), QStringLiteral("Web Page"), PageTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::comboEntries(box), (QStringList{previewUrl(), otherUrl}), PageTimeoutMs);
    QCOMPARE(box->currentText(), previewUrl());
    // Waits until the browser's timer has stopped as well.
    QTRY_VERIFY_WITH_TIMEOUT(!browser->findChild<QTimer *>(QStringLiteral("timTimer"))->isActive(), PageTimeoutMs);
}

void tst_HtmlPreview::unwritablePreviewFileShowsMessage()
{
    // A folder in the way of the preview file makes it unwritable, also for the superuser.
    QVERIFY(QDir().mkpath(frmEditor::previewFilePath()));
    QString shownText;
    TestSupport::onNextModal([&shownText](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shownText = box->windowTitle() + u'|' + box->text();
            box->accept();
        } else {
            modal->close();
        }
    });
    preview();
    // The message box is answered with its title and text joined by "|", and the path is shown
    // with the platform's native separators.
    QVERIFY(shownText.startsWith(QStringLiteral("Tarvelin|No se pudo escribir la vista previa:\n")
                                 + QDir::toNativeSeparators(frmEditor::previewFilePath()) + u'\n'));
    QCOMPARE(browserCount(), 0);
    // After the failed write no browser opens, and the editor stays the active child.
    QCOMPARE(m_main->activeChild(), m_editor.data());
}

void tst_HtmlPreview::editorBesidePreview()
{
    m_editor->richTextBox()->setText(
        QStringLiteral("<HTML>\r\n<HEAD>\r\n<TITLE>Mi página</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<H1>Hola</H1>\r\n"
                       "<P>Escrito en el <B>Editor HTML</B>.</P>\r\n</BODY>\r\n</HTML>"));
    preview();
    frmBrowser *browser = openBrowser();
    QTRY_COMPARE_WITH_TIMEOUT(browser->windowTitle(), QStringLiteral("Mi página"), PageTimeoutMs);
    // Tiling side by side must give the editor and the preview areas that do not overlap.
    m_main->findChild<QAction *>(QStringLiteral("mnuWindowTileVertical"))->trigger();

    const QRect editorArea = m_editor->parentWidget()->geometry();
    const QRect browserArea = browser->parentWidget()->geometry();
    QVERIFY(!editorArea.intersects(browserArea));
    QVERIFY(browser->isVisible() && m_editor->isVisible());

    // Back in the editor, its own menus are the main window's.
    m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_editor->parentWidget()));
    QCOMPARE(m_main->activeChild(), m_editor.data());
    QCOMPARE(m_main->menuBar()->actions().value(0)->text(), QStringLiteral("&Archivo"));
    // The first menu of the bar is the editor's own Archivo menu, parented to the editor.
    QCOMPARE(m_main->menuBar()->actions().value(0)->menu()->parent(), m_editor.data());

    const QByteArray folder = qgetenv("TARVELIN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // An optional screenshot is taken only when an environment variable names a folder, after
        // a short wait for painting to settle.
        QTest::qWait(500);
        QVERIFY(m_main->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("htmledit.png"))));
    }
}

QTEST_MAIN(tst_HtmlPreview)
#include "tst_htmlpreview.moc"
