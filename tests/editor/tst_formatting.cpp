#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Units.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTextBlock>
#include <QtTest>

using State = RichTextBox::TriState;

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
    void listsShowTheFormattingAtTheCursor_data();
    void listsShowTheFormattingAtTheCursor();
    void listsFollowTheActiveDocument();
    void typingIntoListsIsIgnored();
    void colourMenus();
    void newDocumentStartsWhite();
    void commandsWithoutActiveDocument();
    void helpButtonShowsMessage();
    void textKeepsMarginsAndIgnoresTinySizes();

private:
    RichTextBox *text() const { return m_window->activeDocument()->rtfText(); }
    void typeAndSelect(const QString &typed, int start, int length);
    void select(int start, int length);
    // A person's ways: a click into the text at a character position, and a
    // click on the list, then on its entry.
    void clickInText(int position);
    bool chooseEntry(QComboBox *list, const QString &entry);
    // "uno dos" typed, "uno " chosen as Liberation Sans 8 and "dos" as Liberation Mono 20.
    void typeTwoFormattedWords();
    QStringList listsShown() const;

    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    QPointer<frmMain> m_window;
};

void tst_Formatting::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
    m_window = new frmMain;
    m_window->load();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_Formatting::cleanup()
{
    delete m_window;
    m_config.reset();
}

void tst_Formatting::select(int start, int length)
{
    text()->setSelStart(start);
    text()->setSelLength(length);
}

void tst_Formatting::typeAndSelect(const QString &typed, int start, int length)
{
    text()->setFocus();
    QTest::keyClicks(text(), typed);
    select(start, length);
}

void tst_Formatting::clickInText(int position)
{
    QTextCursor cursor(text()->document());
    cursor.setPosition(position);
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, text()->cursorRect(cursor).center());
}

bool tst_Formatting::chooseEntry(QComboBox *list, const QString &entry)
{
    const int row = list->findText(entry);
    if (row < 0)
        return false;
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView *view = list->view();
    if (!QTest::qWaitFor([&] { return view->isVisible(); }))
        return false;
    // The list ignores a release that comes as quickly as a double click's.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex index = list->model()->index(row, list->modelColumn());
    view->scrollTo(index);
    const QPoint place(view->viewport()->width() / 2, view->visualRect(index).center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place);
    return QTest::qWaitFor([&] { return !view->isVisible(); });
}

void tst_Formatting::typeTwoFormattedWords()
{
    QWidget *typing = TestSupport::focusForTyping(text());
    QVERIFY(typing);
    QTest::keyClicks(typing, QStringLiteral("uno dos"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(chooseEntry(m_window->sizeList(), QStringLiteral("20")));
    QVERIFY(chooseEntry(m_window->fontList(), QStringLiteral("Liberation Mono")));
    clickInText(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(chooseEntry(m_window->fontList(), QStringLiteral("Liberation Sans")));
    QVERIFY(chooseEntry(m_window->sizeList(), QStringLiteral("8")));
}

QStringList tst_Formatting::listsShown() const
{
    return {m_window->fontList()->currentText(), m_window->sizeList()->currentText()};
}

void tst_Formatting::toggleButtons_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("property");
    QTest::newRow("bold") << "Dik" << 0;
    QTest::newRow("italic") << "Schuin" << 1;
    QTest::newRow("underline") << "Onderstreept" << 2;
}

static State readProperty(RichTextBox *text, int property)
{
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

    typeAndSelect(QStringLiteral("uno dos"), 0, 3);
    QAction *button = TestSupport::toolbarButton(m_window, key);
    button->trigger();
    QCOMPARE(readProperty(text(), property), State::True);
    QVERIFY(button->isChecked());

    // Only the selection changed: the second word stays plain.
    select(4, 3);
    QCOMPARE(readProperty(text(), property), State::False);
    QVERIFY(!button->isChecked());

    select(0, 3);
    QVERIFY(button->isChecked());
    button->trigger();
    QCOMPARE(readProperty(text(), property), State::False);
    QVERIFY(!button->isChecked());
}

void tst_Formatting::toggleWithMixedSelectionChangesNothing_data()
{
    toggleButtons_data();
}

void tst_Formatting::toggleWithMixedSelectionChangesNothing()
{
    QFETCH(QString, key);
    QFETCH(int, property);

    typeAndSelect(QStringLiteral("uno dos"), 0, 3);
    QAction *button = TestSupport::toolbarButton(m_window, key);
    button->trigger();
    select(0, 7);
    QCOMPARE(readProperty(text(), property), State::Mixed);
    QVERIFY(!button->isChecked());

    for (int click = 0; click < 2; ++click) {
        button->trigger();
        QCOMPARE(readProperty(text(), property), State::Mixed);
        QVERIFY(!button->isChecked());
    }
    select(0, 3);
    QCOMPARE(readProperty(text(), property), State::True);
}

void tst_Formatting::alignmentFollowsCursor()
{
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
    const Expectation expectations[] = {{12, "Center"}, {2, "Align Left"}, {20, "Align Right"}, {14, "Center"}};
    for (const Expectation &expected : expectations) {
        select(expected.position, 0);
        for (const char *key : {"Align Left", "Center", "Align Right"})
            QCOMPARE(TestSupport::toolbarButton(m_window, key)->isChecked(), qstrcmp(key, expected.pressed) == 0);
    }

    // A selection over paragraphs of different alignment presses none.
    select(2, 12);
    QCOMPARE(text()->selAlignment(), int(RichTextBox::AlignMixed));
    for (const char *key : {"Align Left", "Center", "Align Right"})
        QVERIFY(!TestSupport::toolbarButton(m_window, key)->isChecked());
}

void tst_Formatting::alignmentButtonsSetParagraphs()
{
    typeAndSelect(QStringLiteral("uno"), 0, 0);
    QTest::keyClick(text(), Qt::Key_Return);
    QTest::keyClicks(text(), QStringLiteral("dos"));
    select(0, 6);
    TestSupport::toolbarButton(m_window, "Align Right")->trigger();
    const QTextDocument *document = text()->document();
    QVERIFY(document->firstBlock().blockFormat().alignment() & Qt::AlignRight);
    QVERIFY(document->lastBlock().blockFormat().alignment() & Qt::AlignRight);
    QCOMPARE(text()->selAlignment(), int(RichTextBox::AlignRight));
}

void tst_Formatting::listChoicesApplyToSelection()
{
    typeAndSelect(QStringLiteral("uno dos"), 4, 3);
    QComboBox *sizes = m_window->sizeList();
    QComboBox *fonts = m_window->fontList();
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("36")));
    QCOMPARE(text()->selFontSize(), 36.0);
    const int lastFont = fonts->count() - 1;
    fonts->setCurrentIndex(lastFont);
    QCOMPARE(text()->selFontName(), fonts->itemText(lastFont));

    // Only the selection took the size.
    select(0, 3);
    QCOMPARE(text()->selFontSize(), 8.0);
    // A mixed selection shows no size, and choosing one sets it throughout.
    select(0, 7);
    QCOMPARE(sizes->currentIndex(), -1);
    sizes->setCurrentIndex(sizes->findText(QStringLiteral("20")));
    QCOMPARE(text()->selFontSize(), 20.0);
}

void tst_Formatting::listsShowTheFormattingAtTheCursor_data()
{
    QTest::addColumn<int>("click");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("cursor in the first word") << 2 << 0 << QStringList{"Liberation Sans", "8"};
    QTest::newRow("cursor in the second word") << 6 << 0 << QStringList{"Liberation Mono", "20"};
    QTest::newRow("second word selected backwards") << 7 << int(Qt::Key_Left) << QStringList{"Liberation Mono", "20"};
    QTest::newRow("first word selected") << 0 << int(Qt::Key_Right) << QStringList{"Liberation Sans", "8"};
    QTest::newRow("selection over both words") << 7 << int(Qt::Key_Home) << QStringList{"", ""};
}

void tst_Formatting::listsShowTheFormattingAtTheCursor()
{
    QFETCH(int, click);
    QFETCH(int, key);
    QFETCH(QStringList, shown);

    typeTwoFormattedWords();
    // Away first, so that the lists have to change to show the place.
    clickInText(click == 2 ? 6 : 2);
    clickInText(click);
    const Qt::KeyboardModifiers words =
        key == Qt::Key_Home ? Qt::ShiftModifier : Qt::ShiftModifier | Qt::ControlModifier;
    if (key)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), words);
    QCOMPARE(listsShown(), shown);
    // Showing changed nothing in the text.
    select(0, 4);
    QCOMPARE(listsShown(), (QStringList{"Liberation Sans", "8"}));
    select(4, 3);
    QCOMPARE(listsShown(), (QStringList{"Liberation Mono", "20"}));
}

void tst_Formatting::listsFollowTheActiveDocument()
{
    typeTwoFormattedWords();
    // A choice over a mixed selection sets that property alone, and only there.
    clickInText(6);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(listsShown(), (QStringList{"", ""}));
    QVERIFY(chooseEntry(m_window->sizeList(), QStringLiteral("14")));
    QCOMPARE(listsShown(), (QStringList{"", "14"}));
    clickInText(7);
    QCOMPARE(listsShown(), (QStringList{"Liberation Mono", "20"}));
    clickInText(1);
    QCOMPARE(listsShown(), (QStringList{"Liberation Sans", "14"}));

    // A new document shows its own font: Times New Roman, drawn in its metric twin.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_window->activeDocument()->windowTitle(), QStringLiteral("Documento 2"));
    QCOMPARE(listsShown(), (QStringList{"Liberation Serif", "12"}));
    m_window->mdiArea()->activatePreviousSubWindow();
    QCOMPARE(m_window->activeDocument()->windowTitle(), QStringLiteral("Documento 1"));
    QCOMPARE(listsShown(), (QStringList{"Liberation Sans", "14"}));
}

void tst_Formatting::typingIntoListsIsIgnored()
{
    QComboBox *sizes = m_window->sizeList();
    QComboBox *fonts = m_window->fontList();
    for (QComboBox *list : {sizes, fonts}) {
        const int before = list->currentIndex();
        list->setFocus();
        QTest::keyClicks(list, QStringLiteral("7zL2"));
        QCOMPARE(list->currentIndex(), before);
    }
    // Arrow keys still choose.
    sizes->setFocus();
    QTest::keyClick(sizes, Qt::Key_Down);
    QCOMPARE(sizes->currentText(), QStringLiteral("10"));
}

void tst_Formatting::colourMenus()
{
    typeAndSelect(QStringLiteral("uno dos"), 0, 3);
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakVoorgrondDonkerblauw"))->trigger();
    QCOMPARE(text()->selColor(), QColor(0, 0, 192));
    select(4, 3);
    QVERIFY(text()->selColor() != QColor(0, 0, 192));
    QCOMPARE(text()->backColor(), QColor(Qt::white));

    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondDonkerblauw"))->trigger();
    QCOMPARE(text()->backColor(), QColor(0, 0, 192));
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondOranje"))->trigger();
    QCOMPARE(text()->backColor(), QColor(255, 128, 0));
}

void tst_Formatting::newDocumentStartsWhite()
{
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondRood"))->trigger();
    m_window->openNewDocument();
    QCOMPARE(text()->backColor(), QColor(Qt::white));
    QCOMPARE(text()->document()->defaultFont().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(text()->document()->defaultFont().pointSize(), 12);
}

void tst_Formatting::commandsWithoutActiveDocument()
{
    // A child that is not a document is active: formatting does nothing.
    RichTextBox *documentText = text();
    documentText->setPlainText(QStringLiteral("uno"));
    documentText->selectAll();
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("frmThumbs"));
    m_window->addChild(other)->showMaximized();
    QVERIFY(!m_window->activeDocument());

    TestSupport::toolbarButton(m_window, "Dik")->trigger();
    TestSupport::toolbarButton(m_window, "Center")->trigger();
    m_window->sizeList()->setCurrentIndex(5);
    m_window->fontList()->setCurrentIndex(m_window->fontList()->count() - 1);
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakVoorgrondRood"))->trigger();
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakAchtergrondRood"))->trigger();
    QCOMPARE(documentText->selBold(), State::False);
    QCOMPARE(documentText->selAlignment(), int(RichTextBox::AlignLeft));
    QCOMPARE(documentText->selFontSize(), 8.0);
    QCOMPARE(documentText->selColor(), QColor(Qt::black));
    QCOMPARE(documentText->backColor(), QColor(Qt::white));

    // No child at all: still nothing, and "Nieuw" still works.
    m_window->mdiArea()->closeAllSubWindows();
    TestSupport::toolbarButton(m_window, "Dik")->trigger();
    m_window->findChild<QAction *>(QStringLiteral("mnuOpmaakVoorgrondRood"))->trigger();
    TestSupport::toolbarButton(m_window, "Nieuw")->trigger();
    QVERIFY(m_window->activeDocument());
}

void tst_Formatting::helpButtonShowsMessage()
{
    QString shownText;
    QString shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    TestSupport::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownIcon = box->icon();
        }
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
    sub->showNormal();
    sub->resize(400, 300);
    const QRect inner = document->rect();
    const int margin = Units::toPixels(100);
    QCOMPARE(text()->geometry(), QRect(margin, margin, Units::toPixels(Units::toTwips(inner.width()) - 200),
                                       Units::toPixels(Units::toTwips(inner.height()) - 200)));
    QCOMPARE(text()->rightMargin(), Units::toTwips(inner.width()) - 600);

    const QRect before = text()->geometry();
    document->resize(Units::toPixels(150), Units::toPixels(1000));
    QCOMPARE(text()->geometry(), before);

    document->resize(300, 250);
    QCOMPARE(text()->geometry().topLeft(), QPoint(margin, margin));
    QCOMPARE(text()->width(), Units::toPixels(Units::toTwips(300) - 200));
}

QTEST_MAIN(tst_Formatting)
#include "tst_formatting.moc"
