// Opening large documents in the main window: they load in the background
// with their progress in the status bar, Cancelar and Esc leave the document
// as it was, and closing, quitting or a second open while a file is on its
// way lose and break nothing.
#include "app/ArgumentOpener.h"
#include "app/RecoveryWatch.h"
#include "app/frmMain.h"
#include "editor/DocumentFileCommands.h"
#include "editor/FileProgress.h"
#include "editor/frmDocument.h"
#include "platform/RecoveryStore.h"
#include "platform/RichTextBox.h"
#include "support/BigFiles.h"
#include "support/TestSupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

constexpr qint64 Megabyte = 1024 * 1024;
// Two minutes for the QTRY waits on a background load, far above QTRY's default of five seconds.
constexpr int LoadTimeoutMs = 120000;

// A text file of exactly bytes: one line to recognise, then filler.
bool writeExactly(const QString &path, qint64 bytes)
{
    QByteArray content("L\xC3\xADnea 0 del archivo grande.\n");
    // Filler is added until the content is at least bytes long, then cut, so the size is exact
    // even when the last filler line is split.
    while (content.size() < bytes)
        content += "relleno\n";
    content.truncate(bytes);
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == bytes;
}

QString firstLine(const frmDocument *document)
{
    return document->rtfText()->document()->firstBlock().text();
}

} // namespace

class tst_BackgroundOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void smallFilesOpenAtOnce_data();
    void smallFilesOpenAtOnce();
    void progressShowsAndCancelKeepsDocument_data();
    void progressShowsAndCancelKeepsDocument();
    void loadedFileTakesCaption();
    void documentClosedWhileLoading();
    void quitWhileLoading();
    void laterFilesGetDocumentsOfTheirOwn();
    void recoveryFollowsLoadedDocument();

private:
    QString at(const char *name) const { return m_files.filePath(QString::fromUtf8(name)); }
    frmDocument *document() const { return m_main->activeDocument(); }
    QLabel *progressLabel() const
    {
        return m_main->statusBar()->findChild<QLabel *>(QStringLiteral("lblFileProgress"));
    }
    QPushButton *cancelButton() const
    {
        return m_main->statusBar()->findChild<QPushButton *>(QStringLiteral("cmdCancelFile"));
    }
    // "&Abrir..." on the active document, answering "No" to saving its
    // changes when it has some, and choosing path.
    void openThroughMenu(const QString &path);

    // Kept for the whole test case, so the large files are generated once in initTestCase and
    // shared by every test.
    QTemporaryDir m_files;
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    QPointer<frmMain> m_main;
};

void tst_BackgroundOpen::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(BigFiles::writeText(at("grande.txt"), 12 * Megabyte));
    QVERIFY(BigFiles::writeRtf(at("grande.rtf"), 8 * Megabyte));
    QVERIFY(BigFiles::writeText(at("otro.txt"), 3 * Megabyte));
    QVERIFY(writeExactly(at("justo.txt"), DocumentFileCommands::BackgroundLoadBytes));
    // justo.txt is exactly BackgroundLoadBytes long and menos.txt one byte shorter, which pins the
    // boundary where loading moves to the background.
    QVERIFY(writeExactly(at("menos.txt"), DocumentFileCommands::BackgroundLoadBytes - 1));
}

void tst_BackgroundOpen::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_main = new frmMain;
    m_main->load();
    m_main->resize(1024, 768);
    m_main->show();
    // Waits until the window is exposed, so the key and mouse events sent later reach a shown
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_BackgroundOpen::cleanup()
{
    delete m_main;
    m_config.reset();
}

void tst_BackgroundOpen::openThroughMenu(const QString &path)
{
    const auto chooseFile = [path](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            TestSupport::chooseInFileDialog(dialog, path);
    };
    // Installed before the action is triggered, so it is in place when the first modal appears.
    TestSupport::onNextModal([chooseFile](QWidget *modal) {
        auto *question = qobject_cast<QMessageBox *>(modal);
        if (!question) {
            chooseFile(modal);
            return;
        }
        // When the first modal is the save question, the file dialog follows it, so the chooser is
        // armed again before No is clicked.
        TestSupport::onNextModal(chooseFile);
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() == QStringLiteral("No"))
                button->click();
        }
    });
    m_main->findChild<QAction *>(QStringLiteral("mnuFileOpen"))->trigger();
}

void tst_BackgroundOpen::smallFilesOpenAtOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("one byte under the threshold") << at("menos.txt") << true;
    QTest::newRow("at the threshold") << at("justo.txt") << false;
}

void tst_BackgroundOpen::smallFilesOpenAtOnce()
{
    QFETCH(QString, file);
    QFETCH(bool, atOnce);

    openThroughMenu(file);
    frmDocument *opened = document();
    // Checked right after the open: loading is still underway only when the file took the
    // background path.
    QCOMPARE(opened->rtfText()->isLoading(), !atOnce);
    // While a background load runs, the caption stays the document's own name; it becomes the path
    // only once the text is in.
    QCOMPARE(opened->windowTitle(), atOnce ? file : QStringLiteral("Documento 1"));
    if (atOnce)
        QCOMPARE(firstLine(opened), QStringLiteral("Línea 0 del archivo grande."));
    QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), file, LoadTimeoutMs);
    QCOMPARE(firstLine(opened), QStringLiteral("Línea 0 del archivo grande."));
}

void tst_BackgroundOpen::progressShowsAndCancelKeepsDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("text, Cancelar") << at("grande.txt") << false;
    QTest::newRow("rtf, Cancelar") << at("grande.rtf") << false;
    QTest::newRow("rtf, Esc in the document") << at("grande.rtf") << true;
}

void tst_BackgroundOpen::progressShowsAndCancelKeepsDocument()
{
    QFETCH(QString, file);
    QFETCH(bool, byEscape);

    // Typing first makes the document modified, so cancelling must restore both the text and the
    // modified flag.
    QWidget *typing = TestSupport::focusForTyping(document()->rtfText());
    QVERIFY(typing);
    QTest::keyClicks(typing, QStringLiteral("Mi texto"));
    QVERIFY(!progressLabel()->isVisible());
    QVERIFY(!cancelButton()->isVisible());

    openThroughMenu(file);
    QVERIFY(document()->rtfText()->isLoading());
    QVERIFY(progressLabel()->isVisible());
    QVERIFY(cancelButton()->isVisible());
    QCOMPARE(cancelButton()->text(), QStringLiteral("Cancelar"));
    // The percentage moves while the window goes on.
    QVERIFY(progressLabel()->text().startsWith(QStringLiteral("Abriendo archivo... ")));
    // Uses QTRY's default timeout: the label must move past 0% while the event loop runs.
    QTRY_VERIFY(progressLabel()->text() != QStringLiteral("Abriendo archivo... 0%"));
    QVERIFY(progressLabel()->text().endsWith(u'%'));

    if (byEscape) {
        // Back in the document after the file dialog, as a person clicks there.
        QWidget *focus = TestSupport::focusForTyping(document()->rtfText());
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Escape);
    } else {
        QTest::mouseClick(cancelButton(), Qt::LeftButton);
    }

    // Checked without waiting, so cancelling must take effect at once.
    QVERIFY(!document()->rtfText()->isLoading());
    QCOMPARE(document()->rtfText()->text(), QStringLiteral("Mi texto"));
    QCOMPARE(document()->windowTitle(), QStringLiteral("Documento 1"));
    QVERIFY(document()->isModified());
    QVERIFY(!progressLabel()->isVisible());
    QVERIFY(!cancelButton()->isVisible());
    // The pause gives anything queued by the stopped load a chance to arrive; the repeated checks
    // show nothing replaced the text or caption.
    QTest::qWait(500);
    QCOMPARE(document()->rtfText()->text(), QStringLiteral("Mi texto"));
    QCOMPARE(document()->windowTitle(), QStringLiteral("Documento 1"));
}

void tst_BackgroundOpen::loadedFileTakesCaption()
{
    ArgumentOpener::open(m_main, {at("grande.rtf")}, m_files.path());
    frmDocument *opened = document();
    QVERIFY(opened->rtfText()->isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), at("grande.rtf"), LoadTimeoutMs);
    QCOMPARE(firstLine(opened), QStringLiteral("Párrafo 0 con negrita y texto normal."));
    QVERIFY(!opened->isModified());
    QVERIFY(!progressLabel()->isVisible());
    // A single subwindow shows the file took over the blank starting document instead of adding
    // one.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
}

void tst_BackgroundOpen::documentClosedWhileLoading()
{
    ArgumentOpener::open(m_main, {at("grande.txt")}, m_files.path());
    QVERIFY(progressLabel()->isVisible());
    m_main->mdiArea()->currentSubWindow()->close();
    QTRY_VERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    // The label may hide only after the close is processed, hence the retrying check.
    QTRY_VERIFY(!progressLabel()->isVisible());
    QTest::qWait(500);
    // Nothing of it comes back; the window opens the next file as before.
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    ArgumentOpener::open(m_main, {at("otro.txt")}, m_files.path());
    QTRY_COMPARE_WITH_TIMEOUT(document()->windowTitle(), at("otro.txt"), LoadTimeoutMs);
}

void tst_BackgroundOpen::quitWhileLoading()
{
    ArgumentOpener::open(m_main, {at("grande.rtf")}, m_files.path());
    QVERIFY(document()->rtfText()->isLoading());
    // Closing is not refused while a file loads; the pause after the delete lets queued work from
    // the load run with the window gone.
    QVERIFY(m_main->close());
    delete m_main;
    QTest::qWait(500);
}

void tst_BackgroundOpen::laterFilesGetDocumentsOfTheirOwn()
{
    // As later starts hand them over, one after the other.
    ArgumentOpener::open(m_main, {at("grande.txt")}, m_files.path());
    // Opened while the first file is still loading, so the second file must get a subwindow of its
    // own.
    ArgumentOpener::open(m_main, {at("otro.txt")}, m_files.path());
    const QList<QMdiSubWindow *> subs = m_main->mdiArea()->subWindowList();
    QCOMPARE(subs.size(), 2);
    // subWindowList returns creation order by default, so index 0 is the first file.
    auto *first = qobject_cast<frmDocument *>(subs.at(0)->widget());
    auto *second = qobject_cast<frmDocument *>(subs.at(1)->widget());
    QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), at("grande.txt"), LoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(second->windowTitle(), at("otro.txt"), LoadTimeoutMs);
}

void tst_BackgroundOpen::recoveryFollowsLoadedDocument()
{
    QTemporaryDir session;
    frmDocument *opened = document();
    // Parented to the document, so the watch is deleted along with it.
    new RecoveryWatch(opened, opened->rtfText(), RecoveryWatch::Kind::Document, session.path(), 20, opened);
    ArgumentOpener::open(m_main, {at("otro.txt")}, m_files.path());
    QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), at("otro.txt"), LoadTimeoutMs);
    QWidget *typing = TestSupport::focusForTyping(opened->rtfText());
    QVERIFY(typing);
    QTest::keyClicks(typing, QStringLiteral("Z"));

    // The copy kept against a crash is the loaded text with the change.
    const auto keptText = [&session] {
        const QStringList names = QDir(session.path()).entryList(QDir::Files);
        // Anything other than exactly one saved entry gives an empty array, so the retrying check
        // keeps waiting.
        if (names.size() != 1)
            return QByteArray();
        bool ok = false;
        const RecoveryEntry entry = RecoveryStore::read(QDir(session.path()).filePath(names.constFirst()), &ok);
        return ok ? entry.parts.join() : QByteArray();
    };
    // The Z ahead of the first file line shows the saved copy holds the loaded text, not the blank
    // document the watch started on.
    QTRY_VERIFY_WITH_TIMEOUT(keptText().startsWith("ZL\xC3\xADnea 0 del archivo grande.\nL\xC3\xADnea 1 del"),
                             LoadTimeoutMs);
}

QTEST_MAIN(tst_BackgroundOpen)
#include "tst_backgroundopen.moc"
