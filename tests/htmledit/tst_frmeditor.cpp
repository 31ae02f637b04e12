/*
 * Drives the HTML editor window inside a fresh main window for each test and checks what a user
 * sees: the starting template, the places of the controls, the status bar, the menus, opening and
 * saving files, the clipboard commands and the questions asked on closing. A modal dialog runs its
 * own event loop and would block the test, so each one is answered by a handler queued through
 * TestSupport::onNextModal before the click that opens it. Each handler records what it saw in a
 * shared struct (MessageSeen, DialogSeen), and the test reads that struct once the click returns.
 * init and cleanup build and tear down the main window, a scratch config home and a temporary
 * folder around every test.
 */
#include "app/frmMain.h"
#include "htmledit/HtmlSourceFile.h"
#include "htmledit/frmEditor.h"
#include "platform/RichTextBox.h"
#include "platform/Units.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Filled in by the handler that answerMessage queues. It is held through a shared_ptr because that
// handler runs later, when the box appears, and the test reads the fields afterwards. shown stays
// false if no message box came up.
struct MessageSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool shown = false;
};

// Answers the next message box, recording it.
void answerMessage(const std::shared_ptr<MessageSeen> &seen)
{
    // Any modal that is not a message box is closed, so an unexpected dialog cannot block the
    // test; shown then stays false and the test's check fails.
    TestSupport::onNextModal([seen](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            box->accept();
        } else {
            modal->close();
        }
    });
}

// Record of one file dialog, filled in by the handler that answerFileDialog queues; every field
// keeps its default if no file dialog appeared.
struct DialogSeen
{
    bool shown = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList nameFilters;
    // The first selected file at the moment the dialog came up, which is the name the dialog
    // offered.
    QString startFile;
    // Stays empty unless a message box was modal while the dialog was still open after accepting,
    // as with a question about replacing a file.
    QString questionAfterAccept;
};

// Answers the next file dialog with the path (nothing: cancels it) and
// records what the dialog looked like; then answers the message box that
// follows, if one is expected.
std::shared_ptr<DialogSeen> answerFileDialog(const QString &path, const std::shared_ptr<MessageSeen> &message = nullptr)
{
    auto seen = std::make_shared<DialogSeen>();
    TestSupport::onNextModal([seen, path, message](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seen->shown = true;
        seen->mode = dialog->acceptMode();
        seen->nameFilters = dialog->nameFilters();
        seen->startFile = dialog->selectedFiles().value(0);
        // An empty path stands for the user cancelling, so the dialog is rejected before anything
        // is chosen.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Any question the dialog asks on accepting is recorded and declined.
        QTimer::singleShot(0, [seen, open = QPointer<QFileDialog>(dialog)] {
            // The QPointer guards against the dialog having been destroyed before this deferred
            // check runs. A dialog that is no longer visible has accepted without asking anything.
            if (!open || !open->isVisible())
                return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen->questionAfterAccept = box->text();
                box->reject();
                // Declining the question leaves the dialog open, so it is rejected on a later
                // event-loop turn to let the caller's exec return.
                QTimer::singleShot(0, open, [open] { open->reject(); });
            }
        });
        TestSupport::chooseInFileDialog(dialog, path);
        // Queued only after the dialog is answered, so this handler waits for the modal that
        // follows the dialog rather than catching the dialog itself.
        if (message)
            answerMessage(message);
    });
    return seen;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A failed read returns a marker text instead of empty bytes, so comparing it with an expected
    // empty file cannot pass by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each slot runs between init and cleanup, so every test starts with one editor child showing the
// template.
class tst_frmEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTheTemplate();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void statusBarShowsDateAndTime();
    void oneEditorAtATime();
    void menusReplaceTheMainMenus();
    void openThenSaveRoundTrip_data();
    void openThenSaveRoundTrip();
    void openFileWithoutLinesKeepsText();
    void cancelledDialogsChangeNothing();
    void dialogsShareTheLastFileName();
    void unreadableFileShowsMessage();
    void unwritableFileShowsMessage();
    void clipboardCommands_data();
    void clipboardCommands();
    void closeAsksAboutChanges_data();
    void closeAsksAboutChanges();
    void closeSavesToTheFileOfTheWork_data();
    void closeSavesToTheFileOfTheWork();
    void reopenedEditorStartsAfresh();

private:
    // Controls and menu items are found by object name and come back null when that name is
    // absent.
    QPushButton *button(const char *name) const { return m_editor->findChild<QPushButton *>(QLatin1String(name)); }
    QAction *menuItem(const char *name) const { return m_editor->findChild<QAction *>(QLatin1String(name)); }
    RichTextBox *text() const { return m_editor->richTextBox(); }

    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    std::unique_ptr<QTemporaryDir> m_files;
    frmMain *m_main = nullptr;
    // A QPointer, so it turns null once the editor is destroyed; the closing tests rely on this to
    // tell whether the window closed.
    QPointer<frmEditor> m_editor;
};

void tst_frmEditor::init()
{
    // The scratch config home exists before the main window is built and is released only after
    // that window is gone.
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_files = std::make_unique<QTemporaryDir>();
    m_main = new frmMain;
    m_main->resize(1000, 800);
    m_main->show();
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraEditor"))->trigger();
    m_editor = qobject_cast<frmEditor *>(m_main->activeChild());
    QVERIFY(m_editor);
}

void tst_frmEditor::cleanup()
{
    delete m_main;
    // Closed windows are freed through deferred deletion, so posted deletions are flushed while
    // the temporary folder and config home still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_files.reset();
    m_config.reset();
}

void tst_frmEditor::startsWithTheTemplate()
{
    QCOMPARE(m_editor->objectName(), QStringLiteral("frmEditor"));
    QCOMPARE(m_editor->windowTitle(), QStringLiteral("Tarvelin :Editor HTML "));
    QCOMPARE(text()->text(), HtmlSourceFile::templateText());
    // toPlainText separates lines with a bare newline, so splitting on it counts the template's 12
    // lines.
    QCOMPARE(text()->toPlainText().split(u'\n').size(), 12);
    QCOMPARE(text()->toPlainText().split(u'\n').at(3), QStringLiteral("<TITLE>Web Page</TITLE>"));
    // The editor takes only plain text, so HTML typed or pasted in stays as source.
    QVERIFY(!text()->acceptRichText());
}

void tst_frmEditor::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");

    QTest::newRow("open") << "Command4"
                          << "Ab&rir" << QRect(0, 240, 1215, 375);
    QTest::newRow("save") << "Command3"
                          << "G&uardar" << QRect(1200, 240, 1215, 375);
    QTest::newRow("preview") << "Command2"
                             << "&Vista" << QRect(2400, 240, 1215, 375);
    QTest::newRow("close") << "Command1"
                           << "C&errar" << QRect(3600, 240, 1215, 375);
    QTest::newRow("text") << "RichTextBox1" << QString() << QRect(0, 720, 6975, 5775);
}

void tst_frmEditor::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);

    // The table holds rectangles in twips; Units::rectToPixels turns them into the pixel geometry
    // the widget must have.
    const QRect expected = Units::rectToPixels(twips.x(), twips.y(), twips.width(), twips.height());
    auto *control = m_editor->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), expected);
    if (auto *push = qobject_cast<QPushButton *>(control))
        QCOMPARE(push->text(), caption);

    // Controls keep their places when the window changes size.
    m_editor->parentWidget()->resize(m_editor->parentWidget()->size() + QSize(200, 150));
    QCOMPARE(control->geometry(), expected);
}

void tst_frmEditor::statusBarShowsDateAndTime()
{
    auto *bar = m_editor->findChild<QStatusBar *>(QStringLiteral("sbStatusBar"));
    QVERIFY(bar);
    QCOMPARE(bar->font().family(), QStringLiteral("Comic Sans MS"));
    // The bar sits on the editor's bottom edge: its bottom row is height - 1 and it spans the full
    // width.
    QCOMPARE(bar->geometry().bottom(), m_editor->height() - 1);
    QCOMPARE(bar->width(), m_editor->width());
    QCOMPARE(bar->height(), Units::toPixels(270));

    const auto panel = [bar](int i) {
        return bar->findChild<QLabel *>(QStringLiteral("sbStatusBar.Panels(%1)").arg(i));
    };
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(panel(i));
        QCOMPARE(panel(i)->minimumWidth(), Units::toPixels(2540));
    }
    QCOMPARE(panel(1)->text(), QStringLiteral("Status"));
    QCOMPARE(panel(2)->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // The short time format may leave out seconds, and the clock moves on between showing the time
    // and checking it, so a two-minute margin is allowed.
    const QTime shown = QLocale().toTime(panel(3)->text(), QLocale::ShortFormat);
    QVERIFY(shown.isValid());
    QVERIFY(qAbs(shown.secsTo(QTime::currentTime())) < 120);
}

void tst_frmEditor::oneEditorAtATime()
{
    text()->setText(QStringLiteral("edited"));
    m_main->openNewDocument();
    // A new document takes focus away from the editor before the editor menu item is triggered
    // again.
    QVERIFY(m_main->activeChild() != m_editor);

    m_main->findChild<QAction *>(QStringLiteral("mnuExtraEditor"))->trigger();
    // Triggering the item again brings back the same editor with its edited text instead of making
    // a second one.
    QCOMPARE(m_main->activeChild(), m_editor.data());
    QCOMPARE(text()->text(), QStringLiteral("edited"));
    int editors = 0;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
        editors += qobject_cast<frmEditor *>(sub->widget()) ? 1 : 0;
    QCOMPARE(editors, 1);
}

void tst_frmEditor::menusReplaceTheMainMenus()
{
    // Collects the object name of each menu on the main menu bar, with an empty entry for any bar
    // action that has no menu.
    const auto shownMenus = [this] {
        QStringList names;
        for (QAction *item : m_main->menuBar()->actions())
            names.append(item->menu() ? item->menu()->objectName() : QString());
        return names;
    };
    QCOMPARE(shownMenus(), (QStringList{"file", "Edit"}));

    auto *file = m_editor->findChild<QMenu *>(QStringLiteral("file"));
    auto *edit = m_editor->findChild<QMenu *>(QStringLiteral("Edit"));
    QVERIFY(file && edit);
    QCOMPARE(file->title(), QStringLiteral("&Archivo"));
    QCOMPARE(edit->title(), QStringLiteral("&Edición"));
    QStringList items;
    for (QMenu *menu : {file, edit}) {
        for (QAction *item : menu->actions()) {
            // Each item is written as objectName=text, with "-" in place of the text for
            // separators, so one list comparison checks order, names and captions.
            items.append(item->objectName() + u'=' + (item->isSeparator() ? QStringLiteral("-") : item->text()));
            QVERIFY(item->shortcut().isEmpty());
        }
    }
    QCOMPARE(items, (QStringList{"open=A&brir", "save=&Guardar", "menu=-", "exit=&Salir", "Copy=&Copiar", "Cut=C&ortar",
                                 "Paste=&Pegar"}));

    // With a plain document active the main window's own menus return, and switching back to the
    // editor brings back the editor's two menus.
    m_main->openNewDocument();
    QCOMPARE(shownMenus().value(0), QStringLiteral("mnuFile"));
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraEditor"))->trigger();
    QCOMPARE(shownMenus(), (QStringList{"file", "Edit"}));
}

void tst_frmEditor::openThenSaveRoundTrip_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray page("<HTML>\r\n<BODY>\r\n<P>Hola</P>\r\n</BODY>\r\n</HTML>\r\n");
    QTest::newRow("crlf, final break") << page << page;
    // The same page without its final CRLF; saving adds the break back, so the expected bytes are
    // the full page.
    QTest::newRow("crlf, no final break") << page.chopped(2) << page;
    QTest::newRow("lf, final break") << QByteArray("<P>\n\n</P>\n") << QByteArray("<P>\n\n</P>\n");
    // Line feeds stay line feeds on saving, and a missing final break is added in the file's own
    // style.
    QTest::newRow("lf, no final break") << QByteArray("<P>\n</P>") << QByteArray("<P>\n</P>\n");
    QTest::newRow("empty lines at the end") << QByteArray("a\r\n\r\n\r\n") << QByteArray("a\r\n\r\n\r\n");
    QTest::newRow("only a line break") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("tabs and spaces") << QByteArray("\t<B> x </B>  \r\n") << QByteArray("\t<B> x </B>  \r\n");
    QTest::newRow("utf-8 no-break space") << QByteArray("a\xc2\xa0z\r\n") << QByteArray("a\xc2\xa0z\r\n");
    QTest::newRow("utf-8 line separator") << QByteArray("a\xe2\x80\xa8z\r\n") << QByteArray("a\xe2\x80\xa8z\r\n");
    QTest::newRow("utf-8 byte order mark") << QByteArray("\xef\xbb\xbf<P>\r\n") << QByteArray("\xef\xbb\xbf<P>\r\n");
    QTest::newRow("utf-8 accents") << QByteArray("Direcci\xc3\xb3n\r\n") << QByteArray("Direcci\xc3\xb3n\r\n");
    // Text read as windows-1252 is always written back as UTF-8.
    QTest::newRow("windows-1252 becomes utf-8")
        << QByteArray("a\xf1o \x80 \xa0\r\n") << QByteArray("a\xc3\xb1o \xe2\x82\xac \xc2\xa0\r\n");
}

void tst_frmEditor::openThenSaveRoundTrip()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, saved);

    const QString source = m_files->filePath(QStringLiteral("source.html"));
    const QString target = m_files->filePath(QStringLiteral("target.htm"));
    QVERIFY(writeAll(source, original));

    // The handler must be queued before the click, because the click opens the dialog and does not
    // return until it closes.
    auto opened = answerFileDialog(source);
    QTest::mouseClick(button("Command4"), Qt::LeftButton);
    QVERIFY(opened->shown);
    QCOMPARE(opened->mode, QFileDialog::AcceptOpen);
    QVERIFY(text()->text() != HtmlSourceFile::templateText());

    auto savedAs = answerFileDialog(target);
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    QVERIFY(savedAs->shown);
    QCOMPARE(savedAs->mode, QFileDialog::AcceptSave);
    QCOMPARE(readAll(target), saved);
    // Saving under a new name leaves the opened source file untouched.
    QCOMPARE(readAll(source), original);
}

void tst_frmEditor::openFileWithoutLinesKeepsText()
{
    const QString empty = m_files->filePath(QStringLiteral("empty.html"));
    QVERIFY(writeAll(empty, QByteArray()));
    text()->setText(QStringLiteral("kept\r\ntext"));

    // An empty file has no lines, so opening it keeps the current text and shows no message box
    // afterwards.
    auto opened = answerFileDialog(empty);
    menuItem("open")->trigger();
    QVERIFY(opened->shown);
    QCOMPARE(text()->text(), QStringLiteral("kept\r\ntext"));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_frmEditor::cancelledDialogsChangeNothing()
{
    const QString before = text()->text();
    // Both dialogs are cancelled; the text must stay the same and no file may appear in the
    // temporary folder.
    auto opened = answerFileDialog(QString());
    menuItem("open")->trigger();
    auto saved = answerFileDialog(QString());
    menuItem("save")->trigger();
    QVERIFY(opened->shown && saved->shown);
    QCOMPARE(text()->text(), before);
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList());
}

void tst_frmEditor::dialogsShareTheLastFileName()
{
    const QString page = m_files->filePath(QStringLiteral("page.htm"));
    QVERIFY(writeAll(page, "<P>old</P>\r\n"));

    auto opened = answerFileDialog(page);
    QTest::mouseClick(button("Command4"), Qt::LeftButton);
    // Opening offers two name filters, and the save dialog must offer the same pair.
    QCOMPARE(opened->nameFilters, (QStringList{"HTML Files (*.html)", "HTM Files (*.htm)"}));

    // Saving offers the file just opened, and asks before replacing it:
    // declined, the file stays as it was.
    text()->setText(QStringLiteral("<P>new</P>"));
    auto saved = answerFileDialog(page);
    menuItem("save")->trigger();
    // The save dialog starts on the file just opened, so the name is carried from Abrir to
    // Guardar.
    QCOMPARE(saved->startFile, page);
    QCOMPARE(saved->nameFilters, opened->nameFilters);
    // The replace question must name the file; on failure its text is printed to help diagnosis.
    QVERIFY2(saved->questionAfterAccept.contains(QStringLiteral("page.htm")), qPrintable(saved->questionAfterAccept));
    QCOMPARE(readAll(page), QByteArray("<P>old</P>\r\n"));
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList{QStringLiteral("page.htm")});
}

void tst_frmEditor::unreadableFileShowsMessage()
{
    // Reading this file fails even for the superuser.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    text()->setText(QStringLiteral("unchanged"));

    auto message = std::make_shared<MessageSeen>();
    auto opened = answerFileDialog(unreadable, message);
    QTest::mouseClick(button("Command4"), Qt::LeftButton);
    QVERIFY(opened->shown);
    QVERIFY(message->shown);
    QCOMPARE(message->title, QStringLiteral("Tarvelin"));
    QCOMPARE(message->icon, QMessageBox::NoIcon);
    // Only the start of the message is compared: a heading, the path, then a newline, after which
    // the reason follows.
    QVERIFY(message->text.startsWith(QStringLiteral("No se pudo abrir el archivo:\n/proc/self/mem\n")));
    QCOMPARE(text()->text(), QStringLiteral("unchanged"));
}

void tst_frmEditor::unwritableFileShowsMessage()
{
    const QString plainFile = m_files->filePath(QStringLiteral("plain.txt"));
    QVERIFY(writeAll(plainFile, "keep"));
    const QString below = plainFile + QStringLiteral("/page.html");

    auto message = std::make_shared<MessageSeen>();
    auto saved = answerFileDialog(below, message);
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    QVERIFY(saved->shown);
    QVERIFY(message->shown);
    QCOMPARE(message->title, QStringLiteral("Tarvelin"));
    QCOMPARE(message->icon, QMessageBox::NoIcon);
    // Here the whole text is compared, including the reason given when a part of the path is a
    // plain file.
    QCOMPARE(message->text, QStringLiteral("No se pudo guardar el archivo:\n") + below
                                + QStringLiteral("\nUna parte de la ruta no es una carpeta"));
    QCOMPARE(readAll(plainFile), QByteArray("keep"));
    // A failed save leaves the editor text as it was, here the template.
    QCOMPARE(text()->text(), HtmlSourceFile::templateText());
}

void tst_frmEditor::clipboardCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("clipboardAfter");

    // Selection offsets count a line break as one position. In "copy", start 3 and length 5 cover
    // H, o, l, a and the break, and the clipboard receives "Hola\r\n".
    QTest::newRow("copy") << "Copy" << 3 << 5 << "old"
                          << "<P>Hola\r\nmundo</P>"
                          << "Hola\r\n";
    QTest::newRow("cut") << "Cut" << 2 << 5 << "old"
                         << "<P\r\nmundo</P>"
                         << ">Hola";
    // Start 6 and length 3 cover the "a", the break and the "m", so cutting joins "Hol" to
    // "undo</P>".
    QTest::newRow("cut across lines") << "Cut" << 6 << 3 << "old"
                                      << "<P>Holundo</P>"
                                      << "a\r\nm";
    QTest::newRow("cut nothing selected") << "Cut" << 5 << 0 << "old"
                                          << "<P>Hola\r\nmundo</P>"
                                          << "";
    QTest::newRow("paste over selection") << "Paste" << 3 << 4 << "Adios"
                                          << "<P>Adios\r\nmundo</P>"
                                          << "Adios";
    // A bare line feed in the pasted text becomes a CRLF in the editor, while the clipboard keeps
    // it as it was.
    QTest::newRow("paste lines") << "Paste" << 0 << 0 << "a\r\nb\nc"
                                 << "a\r\nb\r\nc<P>Hola\r\nmundo</P>"
                                 << "a\r\nb\nc";
    // The clipboard's markup is pasted as literal text over the selected "<P>".
    QTest::newRow("paste plain from html") << "Paste" << 0 << 3 << "<b>x</b>"
                                           << "<b>x</b>Hola\r\nmundo</P>"
                                           << "<b>x</b>";
}

void tst_frmEditor::clipboardCommands()
{
    QFETCH(QString, command);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, textAfter);
    QFETCH(QString, clipboardAfter);

    text()->setText(QStringLiteral("<P>Hola\r\nmundo</P>"));
    text()->setSelStart(selStart);
    text()->setSelLength(selLength);
    QApplication::clipboard()->setText(clipboardBefore);

    // The command name in the table is also the object name of its menu item.
    menuItem(command.toLatin1().constData())->trigger();
    QCOMPARE(text()->text(), textAfter);
    QCOMPARE(QApplication::clipboard()->text(), clipboardAfter);
}

void tst_frmEditor::closeAsksAboutChanges_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    for (const char *way : {"Cerrar button", "exit menu item"}) {
        // For each way of closing: an unchanged text closes without a question, No closes without
        // saving, Cancelar keeps the window open and Sí saves through a file dialog first.
        QTest::addRow("%s, unchanged", way) << way << false << "" << true;
        QTest::addRow("%s, No", way) << way << true << "No" << true;
        QTest::addRow("%s, Cancelar", way) << way << true << "Cancelar" << false;
        QTest::addRow("%s, Sí", way) << way << true << QString::fromUtf8("Sí") << true;
    }
}

void tst_frmEditor::closeAsksAboutChanges()
{
    QFETCH(QString, way);
    QFETCH(bool, changed);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    if (changed)
        text()->insertPlainText(QStringLiteral("<P>unsaved work</P>"));
    const QString page = m_files->filePath(QStringLiteral("page.html"));

    auto question = std::make_shared<QString>();
    TestSupport::onNextModal([question, answer, page](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        *question = box->text();
        // The handler for the save dialog is queued before the Sí button is clicked, so it is
        // waiting when that click opens the dialog.
        if (answer == QStringLiteral("Sí"))
            answerFileDialog(page);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
    });
    if (way == QLatin1String("Cerrar button"))
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
    else
        menuItem("exit")->trigger();
    // Flushes deferred deletion so m_editor is already null if the window closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The question names the editor's window title, because the work has no file of its own yet.
    QCOMPARE(*question, changed ? QStringLiteral("¿Desea guardar los cambios en Tarvelin :Editor HTML ?") : QString());
    QCOMPARE(!m_editor, closes);
    // Only the Sí answer writes the page, and the file it writes holds the typed work.
    QCOMPARE(QFile::exists(page), answer == QStringLiteral("Sí"));
    if (QFile::exists(page))
        QVERIFY(readAll(page).contains("unsaved work"));
    if (!closes)
        QVERIFY(text()->text().contains(QStringLiteral("unsaved work")));
}

void tst_frmEditor::closeSavesToTheFileOfTheWork_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("opened with Abrir") << "Command4";
    QTest::newRow("saved with Guardar") << "Command3";
}

void tst_frmEditor::closeSavesToTheFileOfTheWork()
{
    QFETCH(QString, way);
    const QString page = m_files->filePath(QStringLiteral("pagina.html"));
    QVERIFY(writeAll(page, "<P>antes</P>\r\n"));

    {
        // The script answers the file dialog with the page and then a Yes question, such as the
        // one Guardar asks before replacing the existing page. The inner block ends the script
        // before typing starts.
        ModalScript script({chooseFile(page), clickStandardButton(QMessageBox::Yes)});
        QTest::mouseClick(button(way.toLatin1().constData()), Qt::LeftButton);
    }
    // The typing target comes from TestSupport.focusForTyping; Ctrl+End moves the cursor to the
    // end so the new paragraph is appended after the last line.
    QWidget *typing = TestSupport::focusForTyping(text());
    QVERIFY(typing);
    QTest::keyClick(typing, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("<P>luego</P>"));

    QString question;
    // Answers Sí to the close question and keeps its text for checking.
    ModalScript script({clickButton(QStringLiteral("Sí"), [&](QMessageBox *box) { question = box->text(); })});
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(question, QStringLiteral("¿Desea guardar los cambios en pagina.html?"));
    // No file dialog: the work went back to its own file.
    QCOMPARE(script.titles, QStringList{"Tarvelin"});
    // After saving, the editor closes, and the page ends with the typed paragraph plus the CRLF
    // line end added on saving.
    QVERIFY(!m_editor);
    QVERIFY2(readAll(page).endsWith("<P>luego</P>\r\n"), readAll(page).constData());
}

void tst_frmEditor::reopenedEditorStartsAfresh()
{
    text()->setText(QStringLiteral("texto"));
    // No modal is answered here, so exit must close the editor without a question after setText.
    menuItem("exit")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_editor);
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    // With no editor left, the main window's own File menu is back first on the bar.
    QCOMPARE(m_main->menuBar()->actions().value(0)->menu()->objectName(), QStringLiteral("mnuFile"));

    m_main->findChild<QAction *>(QStringLiteral("mnuExtraEditor"))->trigger();
    m_editor = qobject_cast<frmEditor *>(m_main->activeChild());
    QVERIFY(m_editor);
    // The editor made after the reopening starts from the template, not from the text the closed
    // editor held.
    QCOMPARE(text()->text(), HtmlSourceFile::templateText());
}

QTEST_MAIN(tst_frmEditor)
#include "tst_frmeditor.moc"
