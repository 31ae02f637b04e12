/*
 * Drives the main window's formatting controls against the active document's rich-text box, and
 * checks the result through RichTextBox's sel* getters and the buttons' checked state. Each test
 * starts from a new main window that init builds under a scoped config home and cleanup deletes,
 * so no document or setting carries from one test to the next. Toolbar buttons are found by key
 * through TestSupport::toolbarButton, menu actions by object name, and the size and font lists
 * through the window's accessors. A typical test types or selects text with the two helpers,
 * triggers a control, then moves the selection to see whether the buttons and lists follow it.
 */
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Units.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTextBlock>
#include <QtTest>

using State = RichTextBox::TriState;

// QtTest runs the private slots in the order they are declared, and wraps each one in init and
// cleanup.
class tst_Formatting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toggleButtons_data();
    void toggleButtons();
    void toggleWithMixedSelectionChangesNothing_data();
    void toggleWithMixedSelectionChangesNothing();
    void alignmentFollowsCursor();
    void alignmentButtonsSetParagraphs();
    void listChoicesApplyToSelection();
    void typingIntoListsIsIgnored();
    void colourMenus();
    void newDocumentStartsWhite();
    void commandsWithoutActiveDocument();
    void helpButtonShowsMessage();
    void textKeepsMarginsAndIgnoresTinySizes();

private:
    // Looks the box up again on every call, so after openNewDocument it reads the new active
    // document. It dereferences activeDocument without a check, so it must not be called while no
    // document is active.
    RichTextBox *text() const { return m_window->activeDocument()->rtfText(); }
    void typeAndSelect(const QString &typed, int start, int length);
    void select(int start, int length);

    // Held by pointer so that each init can create a fresh home and cleanup can end it after the
    // window has been deleted.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    QPointer<frmMain> m_window;
};

void tst_Formatting::init()
{
    // The config home is created before the window loads, so load reads its settings from the new
    // location.
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_window = new frmMain;
    m_window->load();
    m_window->show();
    // Waiting for exposure lets focus and key clicks reach the widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_Formatting::cleanup()
{
    // Teardown reverses init: the window is deleted first, then the config home is reset.
    delete m_window;
    m_config.reset();
}

void tst_Formatting::select(int start, int length)
{
    // The start is set before the length, and the length counts from that start. For example,
    // select(4, 3) on "uno dos" covers "dos".
    text()->setSelStart(start);
    text()->setSelLength(length);
}

void tst_Formatting::typeAndSelect(const QString &typed, int start, int length)
{
    // Focus is given first so that the typed keys arrive as user input to the box.
    text()->setFocus();
    QTest::keyClicks(text(), typed);
    select(start, length);
}

void tst_Formatting::toggleButtons_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("property");
    // The int column picks the getter in readProperty: 0 for the bold row, 1 for italic, 2 for
    // underline.
    QTest::newRow("bold") << "Dik" << 0;
    QTest::newRow("italic") << "Schuin" << 1;
    QTest::newRow("underline") << "Onderstreept" << 2;
}

static State readProperty(RichTextBox *text, int property)
{
    // Any value other than 0 or 1 falls through to the underline getter.
    switch (property) {
    case 0:
        return text->selBold();
    case 1:
        return text->selItalic();
    default:
        return text->selUnderline();
    }
}

void tst_Formatting::toggleButtons()
{
    QFETCH(QString, key);
    QFETCH(int, property);

    // Types "uno dos" and selects its first three characters, "uno".
    typeAndSelect(QStringLiteral("uno dos"), 0, 3);
    QAction *button = TestSupport::toolbarButton(m_window, key);
    button->trigger();
    QCOMPARE(readProperty(text(), property), State::True);
    // The button's checked state mirrors the state of the selection.
    QVERIFY(button->isChecked());

    // Only the selection changed: the second word stays plain.
    select(4, 3);
    QCOMPARE(readProperty(text(), property), State::False);
    QVERIFY(!button->isChecked());

    // Moving back to the formatted word checks the button again without a trigger; the second
    // trigger then removes the formatting.
    select(0, 3);
    QVERIFY(button->isChecked());
    button->trigger();
    QCOMPARE(readProperty(text(), property), State::False);
    QVERIFY(!button->isChecked());
}

void tst_Formatting::toggleWithMixedSelectionChangesNothing_data()
{
    // Reuses the same three key/property rows.
    toggleButtons_data();
}

void tst_Formatting::toggleWithMixedSelectionChangesNothing()
{
    QFETCH(QString, key);
    QFETCH(int, property);

    typeAndSelect(QStringLiteral("uno dos"), 0, 3);
    QAction *button = TestSupport::toolbarButton(m_window, key);
    button->trigger();
    // The range 0..6 covers both words but only the first is formatted, which gives Mixed.
    select(0, 7);
    QCOMPARE(readProperty(text(), property), State::Mixed);
    QVERIFY(!button->isChecked());

    // If a trigger changed the text, two triggers would leave it uniform. Staying Mixed after each
    // one shows that a mixed selection is left as it is.
    for (int click = 0; click < 2; ++click) {
        button->trigger();
        QCOMPARE(readProperty(text(), property), State::Mixed);
        QVERIFY(!button->isChecked());
    }
    // The first word still carries the formatting from the trigger before the loop.
    select(0, 3);
    QCOMPARE(readProperty(text(), property), State::True);
}

void tst_Formatting::alignmentFollowsCursor()
{
    // Builds three paragraphs, and each alignment button acts on the paragraph that was just
    // typed. The positions are: "izquierda" 0–8, break 9, "centro" 10–15, break 16, "derecha"
    // 17–23.
    typeAndSelect(QStringLiteral("izquierda"), 9, 0);
    QTest::keyClick(text(), Qt::Key_Return);
    QTest::keyClicks(text(), QStringLiteral("centro"));
    TestSupport::toolbarButton(m_window, "Center")->trigger();
    QTest::keyClick(text(), Qt::Key_Return);
    QTest::keyClicks(text(), QStringLiteral("derecha"));
    TestSupport::toolbarButton(m_window, "Align Right")->trigger();

    struct Expectation
    {
        int position;
        const char *pressed;
    };
    // Positions 12 and 14 fall in "centro" and 20 in "derecha"; 2 falls in "izquierda", which was
    // never realigned and so stays left. Exactly one button must be checked at each position.
    const Expectation expectations[] = {{12, "Center"}, {2, "Align Left"}, {20, "Align Right"}, {14, "Center"}};
    for (const Expectation &expected : expectations) {
        select(expected.position, 0);
        for (const char *key : {"Align Left", "Center", "Align Right"})
            QCOMPARE(TestSupport::toolbarButton(m_window, key)->isChecked(), qstrcmp(key, expected.pressed) == 0);
    }

    // A selection over paragraphs of different alignment presses none.
    select(2, 12);
    // Characters 2..13 span the left paragraph and the centred one.
    QCOMPARE(text()->selAlignment(), int(RichTextBox::AlignMixed));
    for (const char *key : {"Align Left", "Center", "Align Right"})
        QVERIFY(!TestSupport::toolbarButton(m_window, key)->isChecked());
}

void tst_Formatting::alignmentButtonsSetParagraphs()
{
    // The cursor goes back to 0 before Return, so the break lands before "uno" and "dos" is typed
    // into the second block. The result is two blocks and seven characters.
    typeAndSelect(QStringLiteral("uno"), 0, 0);
    QTest::keyClick(text(), Qt::Key_Return);
    QTest::keyClicks(text(), QStringLiteral("dos"));
    // Characters 0..5 start in the first block and end inside the second, so the button must set
    // both blocks.
    select(0, 6);
    TestSupport::toolbarButton(m_window, "Align Right")->trigger();
    const QTextDocument *document = text()->document();
    QVERIFY(document->firstBlock().blockFormat().alignment() & Qt::AlignRight);
    QVERIFY(document->lastBlock().blockFormat().alignment() & Qt::AlignRight);
    QCOMPARE(text()->selAlignment(), int(RichTextBox::AlignRight));
}

void tst_Formatting::listChoicesApplyToSelection()
{
    // The second word, "dos", is selected.
    typeAndSelect(QStringLiteral("uno dos"), 4, 3);
    QComboBox *sizes = m_window->sizeList();
    QComboBox *fonts = m_window->fontList();
    // findText locates the "36" entry to choose.
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("36")));
    QCOMPARE(text()->selFontSize(), 36.0);
    // The last entry is used and read back by its item text.
    const int lastFont = fonts->count() - 1;
    fonts->setCurrentIndex(lastFont);
    QCOMPARE(text()->selFontName(), fonts->itemText(lastFont));

    // Choosing the entry already shown applies it again to a new selection.
    select(0, 3);
    // The first word still has the 8-point size, because only "dos" was changed.
    QCOMPARE(text()->selFontSize(), 8.0);
    // setCurrentIndex with the index already shown emits no change signal, so activated is emitted
    // directly, as when the user picks the same entry again.
    emit sizes->activated(sizes->currentIndex());
    QCOMPARE(text()->selFontSize(), 36.0);
    // The lists do not follow the selection.
    select(4, 0);
    // Moving the cursor to text of another size leaves "36" shown.
    QCOMPARE(sizes->currentText(), QStringLiteral("36"));
}

void tst_Formatting::typingIntoListsIsIgnored()
{
    QComboBox *sizes = m_window->sizeList();
    QComboBox *fonts = m_window->fontList();
    for (QComboBox *list : {sizes, fonts}) {
        const int before = list->currentIndex();
        list->setFocus();
        // Letters and digits typed into either list leave its current entry where it was.
        QTest::keyClicks(list, QStringLiteral("7zL2"));
        QCOMPARE(list->currentIndex(), before);
    }
    // Arrow keys still choose.
    sizes->setFocus();
    // Down moves to the next entry, which the check expects to be "10".
    QTest::keyClick(sizes, Qt::Key_Down);
    QCOMPARE(sizes->currentText(), QStringLiteral("10"));
}

void tst_Formatting::colourMenus()
{
    typeAndSelect(QStringLiteral("uno dos"), 0, 3);
    // The foreground action colours the selected text only.
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakVoorgrondDonkerblauw"))->trigger();
    QCOMPARE(text()->selColor(), QColor(0, 0, 192));
    select(4, 3);
    QVERIFY(text()->selColor() != QColor(0, 0, 192));
    // A foreground change leaves the box's background white.
    QCOMPARE(text()->backColor(), QColor(Qt::white));

    // Background actions colour the whole box, so the result is read through backColor rather than
    // a sel getter.
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondDonkerblauw"))->trigger();
    QCOMPARE(text()->backColor(), QColor(0, 0, 192));
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondOranje"))->trigger();
    QCOMPARE(text()->backColor(), QColor(255, 128, 0));
}

void tst_Formatting::newDocumentStartsWhite()
{
    // The background is set on the first document only.
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondRood"))->trigger();
    m_window->openNewDocument();
    // text() now reads the new document. It starts white with the default font even though the
    // first document was turned red.
    QCOMPARE(text()->backColor(), QColor(Qt::white));
    QCOMPARE(text()->document()->defaultFont().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(text()->document()->defaultFont().pointSize(), 12);
}

void tst_Formatting::commandsWithoutActiveDocument()
{
    // A child that is not a document is active: formatting does nothing.
    RichTextBox *documentText = text();
    // The whole text is selected, so any command that reached it would show.
    documentText->setPlainText(QStringLiteral("uno"));
    documentText->selectAll();
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("frmThumbs"));
    // A maximized child named frmThumbs becomes the active subwindow, so activeDocument returns
    // null.
    m_window->addChild(other)->showMaximized();
    QVERIFY(!m_window->activeDocument());

    TestSupport::toolbarButton(m_window, "Dik")->trigger();
    TestSupport::toolbarButton(m_window, "Center")->trigger();
    m_window->sizeList()->setCurrentIndex(5);
    m_window->fontList()->setCurrentIndex(m_window->fontList()->count() - 1);
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakVoorgrondRood"))->trigger();
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondRood"))->trigger();
    // Every value read back is the plain-text default, which shows that none of the six commands
    // reached the document.
    QCOMPARE(documentText->selBold(), State::False);
    QCOMPARE(documentText->selAlignment(), int(RichTextBox::AlignLeft));
    QCOMPARE(documentText->selFontSize(), 8.0);
    QCOMPARE(documentText->selColor(), QColor(Qt::black));
    QCOMPARE(documentText->backColor(), QColor(Qt::white));

    // No child at all: still nothing, and "Nieuw" still works.
    m_window->mdiArea()->closeAllSubWindows();
    TestSupport::toolbarButton(m_window, "Dik")->trigger();
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakVoorgrondRood"))->trigger();
    // The "Nieuw" toolbar button creates a document even when no child is open.
    TestSupport::toolbarButton(m_window, "Nieuw")->trigger();
    QVERIFY(m_window->activeDocument());
}

void tst_Formatting::helpButtonShowsMessage()
{
    QString shownText;
    QString shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // The callback records the box's text, title and icon, then closes the modal so that the
    // trigger below returns.
    TestSupport::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownIcon = box->icon();
        }
        // The modal is closed even when it is not a QMessageBox, so an unexpected dialog cannot
        // block the test.
        modal->close();
    });
    TestSupport::toolbarButton(m_window, "Help2")->trigger();
    QCOMPARE(shownText, QStringLiteral("El presente Editor y Navegador tiene un uso muy simple"));
    QCOMPARE(shownTitle, QStringLiteral("Tarvelin (Editor y Browser) Autor: Orvane"));
    QCOMPARE(shownIcon, QMessageBox::Information);
}

void tst_Formatting::textKeepsMarginsAndIgnoresTinySizes()
{
    frmDocument *document = m_window->activeDocument();
    QMdiSubWindow *sub = m_window->mdiArea()->currentSubWindow();
    // The subwindow is put in its normal state first so that resize applies to it.
    sub->showNormal();
    sub->resize(400, 300);
    const QRect inner = document->rect();
    // The box sits 100 twips in from the top-left. Its size is the document's inner size in twips
    // less 200, which is 100 twips on each side.
    const int margin = Units::toPixels(100);
    QCOMPARE(text()->geometry(), QRect(margin, margin, Units::toPixels(Units::toTwips(inner.width()) - 200),
                                       Units::toPixels(Units::toTwips(inner.height()) - 200)));
    // The right margin is the inner width in twips less 600.
    QCOMPARE(text()->rightMargin(), Units::toTwips(inner.width()) - 600);

    const QRect before = text()->geometry();
    // At 150 twips the width is below the 200 twips of margins, so the box keeps its previous
    // geometry.
    document->resize(Units::toPixels(150), Units::toPixels(1000));
    QCOMPARE(text()->geometry(), before);

    // At 300x250 pixels there is room again: the width becomes toPixels(toTwips(300) - 200) and
    // the top-left stays at the margin.
    document->resize(300, 250);
    QCOMPARE(text()->geometry().topLeft(), QPoint(margin, margin));
    QCOMPARE(text()->width(), Units::toPixels(Units::toTwips(300) - 200));
}

// QTEST_MAIN supplies main with an application object and runs the private slots.
QTEST_MAIN(tst_Formatting)
#include "tst_formatting.moc"
