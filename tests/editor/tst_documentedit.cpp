// The main window's editing commands on documents: cut, copy and paste
// through the clipboard, the time stamp and the whole-word find.

#include "support/ModalScript.h"

#include "app/frmMain.h"
#include "editor/DocumentEditCommands.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QInputDialog>
#include <QLocale>
#include <QMdiArea>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>

namespace {

// Records what the find command's input box and message box showed. The icon starts as Warning, so
// if no message box ever appears, the later check for NoIcon fails.
struct FindAnswer
{
    QString inputTitle;
    QString inputLabel;
    QString inputStart;
    QString messageTitle;
    QString message;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
};

// Types word into the input box (or cancels it) and notes what the boxes showed.
QList<ModalScript::Answer> answerFind(const QString &word, bool cancel, FindAnswer &seen)
{
    // The first answer handles only an input dialog and the second only a message box; each
    // returns without acting on any other widget. seen is captured by reference, so it must
    // outlive the ModalScript that runs these answers.
    return {[&seen, word, cancel](QWidget *modal) {
                auto *input = qobject_cast<QInputDialog *>(modal);
                if (!input)
                    return;
                seen.inputTitle = input->windowTitle();
                seen.inputLabel = input->labelText();
                seen.inputStart = input->textValue();
                input->setTextValue(word);
                if (cancel)
                    input->reject();
                else
                    input->accept();
            },
            [&seen](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (!box)
                    return;
                seen.messageTitle = box->windowTitle();
                seen.message = box->text();
                seen.icon = box->icon();
                seen.buttons = box->standardButtons();
                box->accept();
            }};
}

} // namespace

class tst_DocumentEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyPasteKeepsFormatting_data();
    void copyPasteKeepsFormatting();
    void cut_data();
    void cut();
    void pasteWhatOtherProgramsCopied_data();
    void pasteWhatOtherProgramsCopied();
    void timeStampReplacesSelection_data();
    void timeStampReplacesSelection();
    void timeStampFormat_data();
    void timeStampFormat();
    void find_data();
    void find();
    void findCountsWrappedLines();
    void commandsWithoutDocument_data();
    void commandsWithoutDocument();

private:
    // Looks up a menu or toolbar action by its object name and triggers it, as a user's click
    // would.
    void trigger(const char *item) { m_main->findChild<QAction *>(QLatin1String(item))->trigger(); }
    // Reads the rich text control of whichever document is active, so after openNewDocument it
    // refers to the new document.
    RichTextBox *text() const { return m_main->activeDocument()->rtfText(); }
    // Selects length characters from start; a length of 0 leaves only a cursor at start.
    void select(int start, int length)
    {
        text()->setSelStart(start);
        text()->setSelLength(length);
    }

    // Held for the whole test object, so every frmMain created in init reads and writes the same
    // scoped config home.
    TestSupport::ScopedConfigHome m_config;
    frmMain *m_main = nullptr;
};

// Each test gets a fresh main window with one loaded document. The clipboard is cleared so that
// text left by an earlier test cannot be pasted.
void tst_DocumentEdit::init()
{
    m_main = new frmMain;
    m_main->load();
    QVERIFY(m_main->activeDocument());
    QGuiApplication::clipboard()->clear();
}

void tst_DocumentEdit::cleanup()
{
    delete m_main;
}

void tst_DocumentEdit::copyPasteKeepsFormatting_data()
{
    QTest::addColumn<bool>("otherDocument");
    QTest::addColumn<bool>("fromToolbar");
    QTest::newRow("same document, menu") << false << false;
    QTest::newRow("other document, toolbar") << true << true;
}

void tst_DocumentEdit::copyPasteKeepsFormatting()
{
    QFETCH(bool, otherDocument);
    QFETCH(bool, fromToolbar);

    text()->setText(QStringLiteral("Hola mundo"));
    // Selects "mundo" (start 5, length 5) in "Hola mundo" so that only that word is formatted.
    select(5, 5);
    text()->setSelBold(true);
    text()->setSelColor(QColor(255, 0, 0));
    text()->setSelFontSize(20);
    text()->setSelFontName(QStringLiteral("Arial"));
    // Selects the same word again after formatting so the copy takes exactly "mundo" with its
    // format.
    select(5, 5);

    if (fromToolbar)
        TestSupport::toolbarButton(m_main, QStringLiteral("Kopieeren"))->trigger();
    else
        trigger("mnuEditCopy");
    // Other programs get the words as text and the formatting as RTF.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mundo"));
    const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    // The RTF must start with the RTF header, hold the word and carry the bold control word.
    QVERIFY2(copied.startsWith("{\\rtf") && copied.contains("mundo") && copied.contains("\\b"), copied.constData());
    QCOMPARE(text()->text(), QStringLiteral("Hola mundo"));

    if (otherDocument)
        m_main->openNewDocument();
    else
        select(0, 0);
    if (fromToolbar)
        TestSupport::toolbarButton(m_main, QStringLiteral("Plakken"))->trigger();
    else
        trigger("mnuEditPaste");

    // Pasting at position 0 of the same document gives "mundo" + "Hola mundo"; a new document
    // holds only "mundo".
    QCOMPARE(text()->text(), otherDocument ? QStringLiteral("mundo") : QStringLiteral("mundoHola mundo"));
    // The first five characters are the pasted word; they must carry bold, red, size 20 and Arial.
    select(0, 5);
    QCOMPARE(text()->selBold(), RichTextBox::TriState::True);
    QCOMPARE(text()->selColor(), QColor(255, 0, 0));
    QCOMPARE(text()->selFontSize(), 20.0);
    QCOMPARE(text()->selFontName(), QStringLiteral("Arial"));
}

void tst_DocumentEdit::cut_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("onClipboard");

    // Cutting "mundo" at 5..10 from "Hola mundo adiós" leaves both spaces, hence the double space
    // in the result.
    QTest::newRow("word selected") << 5 << 5 << "Hola  adiós"
                                   << "mundo";
    QTest::newRow("nothing selected") << 3 << 0 << "Hola mundo adiós"
                                      << "";
}

void tst_DocumentEdit::cut()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, remaining);
    QFETCH(QString, onClipboard);

    text()->setText(QStringLiteral("Hola mundo adiós"));
    select(selStart, selLength);
    TestSupport::toolbarButton(m_main, QStringLiteral("Knippen"))->trigger();

    QCOMPARE(text()->text(), remaining);
    QCOMPARE(QGuiApplication::clipboard()->text(), onClipboard);
    const QByteArray rtf = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
    QVERIFY2(rtf.startsWith("{\\rtf"), rtf.constData());
    QCOMPARE(rtf.contains("mundo"), !onClipboard.isEmpty());
    // Only the selection is copied, never the surrounding text.
    QVERIFY(!rtf.contains("Hola"));
}

void tst_DocumentEdit::pasteWhatOtherProgramsCopied_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << "texto de otro programa"
                                << "uno texto de otro programa tres";
    QTest::newRow("empty clipboard") << ""
                                     << "uno dos tres";
    // Text that looks like RTF but comes as plain text must be pasted literally, braces and
    // backslash included.
    QTest::newRow("looks like markup") << "{\\b negrita}"
                                       << "uno {\\b negrita} tres";
}

void tst_DocumentEdit::pasteWhatOtherProgramsCopied()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);

    text()->setText(QStringLiteral("uno dos tres"));
    // Selects "dos" (start 4, length 3), which the paste replaces; an empty clipboard leaves it in
    // place.
    select(4, 3);
    QGuiApplication::clipboard()->setText(clipboard);
    trigger("mnuEditPaste");
    QCOMPARE(text()->text(), expected);
}

void tst_DocumentEdit::timeStampReplacesSelection_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Start 4, length 3 replaces "dos"; length 0 inserts before it; start 12 appends after "tres".
    QTest::newRow("word selected") << 4 << 3 << "uno "
                                   << " tres";
    QTest::newRow("cursor only") << 4 << 0 << "uno "
                                 << "dos tres";
    QTest::newRow("at the end") << 12 << 0 << "uno dos tres"
                                << "";
}

void tst_DocumentEdit::timeStampReplacesSelection()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, before);
    QFETCH(QString, after);

    text()->setText(QStringLiteral("uno dos tres"));
    select(selStart, selLength);
    // Stamps taken just before and after the command bracket the moment it ran, so a change of
    // second in between still matches one of them.
    const QString earliest = DocumentEditCommands::timeStamp(QDateTime::currentDateTime(), QLocale());
    trigger("mnuEditTime");
    const QString latest = DocumentEditCommands::timeStamp(QDateTime::currentDateTime(), QLocale());

    const QString result = text()->text();
    QVERIFY2(result == before + earliest + after || result == before + latest + after, qPrintable(result));
}

void tst_DocumentEdit::timeStampFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");

    // Stamps are the locale's time and then its date, joined by one space. For example es_ES gives
    // "18:41:00 11/5/00" for the evening and "9:05:07 3/12/26" for the morning, without padding
    // the hour.
    const QDateTime evening(QDate(2000, 5, 11), QTime(18, 41, 0));
    const QDateTime morning(QDate(2026, 12, 3), QTime(9, 5, 7));
    QTest::newRow("Spain, evening") << "es_ES" << evening << "18:41:00 11/5/00";
    QTest::newRow("Spain, morning") << "es_ES" << morning << "9:05:07 3/12/26";
    QTest::newRow("Mexico") << "es_MX" << evening << "18:41:00 11/05/00";
    QTest::newRow("United States") << "en_US" << evening << "6:41:00 PM 5/11/00";
    QTest::newRow("Germany") << "de_DE" << morning << "09:05:07 03.12.26";
    QTest::newRow("China, zone first") << "zh_CN" << evening << "18:41:00 2000/5/11";
    QTest::newRow("Bulgaria, quoted text") << "bg_BG" << evening << "18:41:00 ч. 11.05.00 г.";
    QTest::newRow("no locale") << "C" << evening << "18:41:00 11 May 2000";
}

void tst_DocumentEdit::timeStampFormat()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(DocumentEditCommands::timeStamp(when, QLocale(locale)), expected);
}

void tst_DocumentEdit::find_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("selectedAfter");

    const QString house = QStringLiteral("La Casa blanca\nla casa roja");
    const QString found = QStringLiteral("Palabra encontrada en la línea ");
    const QString notFound = QStringLiteral("Palabra no Encontrada.");
    // Line numbers start at 0. Matching ignores case ("casa" finds "Casa", "ROJA" finds "roja")
    // but needs a whole word, so "cas" is not found.
    QTest::newRow("first line") << house << 0 << 0 << "casa" << false << found + "0"
                                << "Casa";
    QTest::newRow("part of a word") << house << 0 << 0 << "cas" << false << notFound << "";
    QTest::newRow("second line") << house << 0 << 0 << "ROJA" << false << found + "1"
                                 << "roja";
    // Start 3, length 4 is "Casa"; finding "casa" again reports the same line and keeps the match
    // selected.
    QTest::newRow("again inside the match") << house << 3 << 4 << "casa" << false << found + "0"
                                            << "Casa";
    QTest::newRow("other word while a match is selected") << house << 3 << 4 << "blanca" << false << notFound << "Casa";
    QTest::newRow("selection on second line") << house << 18 << 9 << "casa" << false << found + "1"
                                              << "casa";
    // Cancelling the input box still shows the not-found message and selects nothing.
    QTest::newRow("cancelled") << house << 0 << 0 << "casa" << true << notFound << "";
}

void tst_DocumentEdit::find()
{
    QFETCH(QString, content);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, word);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    QFETCH(QString, selectedAfter);

    text()->setText(content);
    select(selStart, selLength);
    FindAnswer seen;
    // seen is declared before script so the answers' reference to it stays valid while the script
    // runs.
    ModalScript script(answerFind(word, cancel, seen));
    trigger("mnuEditFind");

    // Both modals appear in every row, input box first and message box second, even when the input
    // is cancelled.
    QCOMPARE(script.titles, QStringList({"Buscar Palabra.", "Tarvelin"}));
    QCOMPARE(seen.inputLabel, QStringLiteral("Escriba la palabra que está buscando :"));
    QCOMPARE(seen.inputStart, QString());
    QCOMPARE(seen.message, message);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(text()->selText(), selectedAfter);
    // Find never changes the text; the control reads line breaks back as CR LF, so the expected
    // content is converted before comparing.
    QCOMPARE(text()->text(), QString(content).replace(u'\n', QStringLiteral("\r\n")));
}

void tst_DocumentEdit::findCountsWrappedLines()
{
    // Ten monospaced columns: "aaaa bbbb " and "cccc casa" share one paragraph.
    text()->setText(QStringLiteral("uno\naaaa bbbb cccc casa"));
    // Covers all 23 characters ("uno\n" is 4, the rest 19) so every column has the same width and
    // the wrap at 10 columns falls between words.
    select(0, 23);
    text()->setSelFontName(QStringLiteral("DejaVu Sans Mono"));
    select(0, 0);
    text()->setLineWrapMode(QTextEdit::FixedColumnWidth);
    text()->setLineWrapColumnOrWidth(10);

    FindAnswer seen;
    ModalScript script(answerFind(QStringLiteral("casa"), false, seen));
    trigger("mnuEditFind");
    QCOMPARE(seen.message, QStringLiteral("Palabra encontrada en la línea 2"));
    // 4 characters for "uno\n" plus 15 for "aaaa bbbb cccc " put "casa" at 19.
    QCOMPARE(text()->selStart(), 19);
}

void tst_DocumentEdit::commandsWithoutDocument_data()
{
    QTest::addColumn<bool>("otherChild"); // else no child window at all
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("titles");

    // Each command runs once with no child window at all and once with a child that is not a
    // document. Only find still opens its input box in both cases.
    for (const bool other : {false, true}) {
        const char *where = other ? "other window: " : "no window: ";
        QTest::addRow("%scut", where) << other << "mnuEditCut" << QStringList();
        QTest::addRow("%scopy", where) << other << "mnuEditCopy" << QStringList();
        QTest::addRow("%spaste", where) << other << "mnuEditPaste" << QStringList();
        QTest::addRow("%stime", where) << other << "mnuEditTime" << QStringList();
        QTest::addRow("%sfind", where) << other << "mnuEditFind" << QStringList{"Buscar Palabra."};
    }
}

void tst_DocumentEdit::commandsWithoutDocument()
{
    QFETCH(bool, otherChild);
    QFETCH(QString, item);
    QFETCH(QStringList, titles);

    m_main->mdiArea()->closeAllSubWindows();
    // Flushes deferred deletions so the closed subwindows are gone before the command runs and the
    // child count below starts from zero.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (otherChild)
        m_main->addChild(new QWidget);
    // A known clipboard text that no command may replace or clear while there is no document.
    QGuiApplication::clipboard()->setText(QStringLiteral("sin cambios"));

    ModalScript script({[](QWidget *modal) {
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            input->setTextValue(QStringLiteral("casa"));
            input->accept();
        }
    }});
    // trigger takes a C string, so the object name from the data row is converted.
    trigger(item.toLatin1().constData());

    QCOMPARE(script.titles, titles);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sin cambios"));
    // The command must neither close the plain child nor open a document.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), otherChild ? 1 : 0);
}

QTEST_MAIN(tst_DocumentEdit)
#include "tst_documentedit.moc"
