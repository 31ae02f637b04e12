/*
 * Drives the main MDI window through its menus, toolbar, status bar and child windows, and checks
 * what a user would see. Each test gets a fresh configuration home in init and builds its window
 * with makeWindow, which loads and then shows it. Cleanup deletes whatever window is still alive
 * before dropping the configuration. Placement tests write or read the settings store around load
 * and close, while the other tests reach controls by object name with findChild and trigger
 * actions directly or through key clicks. Two helpers collect menu bar captions and child titles
 * so whole lists can be compared in order.
 */
#include "platform/ChildMenuBar.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"
#include "platform/Units.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// A child form with its own menu bar, as the browser and the HTML editor have.
class FormWithMenus : public QWidget, public ChildMenuBar
{
public:
    FormWithMenus()
    {
        // The menu is parented to the form, so it lives and dies with the form.
        m_menu = new QMenu(QStringLiteral("&Propio"), this);
        m_menu->setObjectName(QStringLiteral("mnuOwn"));
    }
    // Hands over exactly one menu, so once this form's bar replaces the main one the bar should
    // read only its caption.
    QList<QMenu *> menuBarMenus() const override { return {m_menu}; }

private:
    QMenu *m_menu;
};

// Reads the captions of the window's menu bar in their shown order, mnemonic ampersands included,
// so whole bars can be compared at once.
QStringList menuBarCaptions(QMainWindow *window)
{
    QStringList captions;
    for (QAction *action : window->menuBar()->actions())
        captions.append(action->text());
    return captions;
}

// Collects the title of the form inside each MDI child in the order subWindowList gives them,
// which is creation order unless the area is told otherwise.
QStringList childCaptions(frmMain *window)
{
    QStringList captions;
    for (QMdiSubWindow *sub : window->mdiArea()->subWindowList())
        captions.append(sub->widget()->windowTitle());
    return captions;
}

} // namespace

// Every test builds its own main window, and the fields carry that window and the configuration
// home between init, the test and cleanup.
class tst_frmMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void restoresStoredPlacement_data();
    void restoresStoredPlacement();
    void exitWhileMinimizedKeepsStoredPlacement();
    void exitStoresNormalPlacementUnchanged();

    void menuItems_data();
    void menuItems();
    void menuShortcutWinsOverTextControl();
    void sizeListEntries();
    void toolbarButtons();
    void toolbarListsSitOnTheStretch();
    void statusBarPanels();

    void documentsAreNumberedWithoutReuse();
    void tileArrangements();
    void cascadeKeepsChildrenUsable();
    void childActivatedWhileOneIsMaximizedIsMaximized();
    void viewTogglesHideBars();
    void windowMenuListsChildren();
    void childMenuBarReplacesMainMenus();

private:
    frmMain *makeWindow();

    // Made anew in init and dropped in cleanup, so settings written by one test do not reach the
    // next.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
    // A guarded pointer because the window deletes itself on close; it then reads null and
    // cleanup's delete does nothing.
    QPointer<frmMain> m_window;
};

void tst_frmMain::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
}

void tst_frmMain::cleanup()
{
    // The window goes first, while its configuration home still exists.
    delete m_window;
    m_config.reset();
}

// Load reads the settings, so anything a test wants the window to start from must be in the store
// before this call. A window that is never exposed only causes a warning, and the later checks
// then fail on their own.
frmMain *tst_frmMain::makeWindow()
{
    m_window = new frmMain;
    m_window->load();
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        qWarning("main window not exposed");
    return m_window;
}

// Each row gives the raw text of the settings file and the placement in twips that the window must
// take. Absent, unreadable or unusable values fall back to left 1000, top 1000, width 6500 and
// height 6500. For example, "partly absent" keeps only its width, giving 1000, 1000, 9000, 6500,
// and "not numbers" keeps only its height of 7000.
void tst_frmMain::restoresStoredPlacement_data()
{
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<QRect>("expectedTwips");

    QTest::newRow("stored") << "[Settings]\nMainLeft=300\nMainTop=450\nMainWidth=9000\nMainHeight=6000\n"
                            << QRect(300, 450, 9000, 6000);
    QTest::newRow("partly absent") << "[Settings]\nMainWidth=9000\n" << QRect(1000, 1000, 9000, 6500);
    QTest::newRow("not numbers") << "[Settings]\nMainLeft=abc\nMainTop=\nMainWidth=12x\nMainHeight=7000\n"
                                 << QRect(1000, 1000, 6500, 7000);
    QTest::newRow("garbled file") << QString::fromLatin1("\x01\x02[Set\ntings]]\n==\n\xff\xfe")
                                  << QRect(1000, 1000, 6500, 6500);
    // A placement the screen cannot show falls back, part by part, to the defaults.
    QTest::newRow("largest height") << "[Settings]\nMainLeft=300\nMainTop=450\nMainWidth=9000\nMainHeight=2147483647\n"
                                    << QRect(300, 450, 9000, 6500);
    QTest::newRow("a million twips") << "[Settings]\nMainWidth=1000000\nMainHeight=1000000\n"
                                     << QRect(1000, 1000, 6500, 6500);
    QTest::newRow("negative")
        << "[Settings]\nMainLeft=-100000\nMainTop=-100000\nMainWidth=-100000\nMainHeight=-100000\n"
        << QRect(1000, 1000, 6500, 6500);
    // The left edge lies off the screen, so only the position falls back while the stored size of
    // 9000 by 6000 stays.
    QTest::newRow("far off to the right")
        << "[Settings]\nMainLeft=300000\nMainTop=450\nMainWidth=9000\nMainHeight=6000\n"
        << QRect(1000, 1000, 9000, 6000);
    // A window pushed 3000 twips past the left edge keeps its stored place, because enough of it
    // stays on screen to be reached.
    QTest::newRow("partly off, title bar reachable")
        << "[Settings]\nMainLeft=-3000\nMainTop=450\nMainWidth=9000\nMainHeight=6000\n"
        << QRect(-3000, 450, 9000, 6000);
}

void tst_frmMain::restoresStoredPlacement()
{
    QFETCH(QString, fileText);
    QFETCH(QRect, expectedTwips);

    // The file is written byte for byte as Latin-1 before the window exists, because makeWindow's
    // load is what reads it; this way the garbled row reaches the reader as raw bytes.
    const QString path = SettingsStore::filePath(QStringLiteral("Tarvelin"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileText.toLatin1());
    file.close();

    frmMain *window = makeWindow();
    // Converted with Units::rectToPixels, so the comparison is made in pixels whatever the
    // screen's resolution.
    const QRect expected =
        Units::rectToPixels(expectedTwips.x(), expectedTwips.y(), expectedTwips.width(), expectedTwips.height());
    QCOMPARE(window->pos(), expected.topLeft());
    QCOMPARE(window->size(), expected.size());
}

// Closing while minimized must not store a placement: the one key written beforehand is still 300
// and the section holds nothing else, so none of the other placement keys was written.
void tst_frmMain::exitWhileMinimizedKeepsStoredPlacement()
{
    SettingsStore::save("Tarvelin", "Settings", "MainLeft", "300");
    frmMain *window = makeWindow();
    window->move(200, 200);
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    window->close();
    QCOMPARE(SettingsStore::get("Tarvelin", "Settings", "MainLeft"), QStringLiteral("300"));
    QVERIFY(!SettingsStore::all("Tarvelin", "Settings").isEmpty());
    QCOMPARE(SettingsStore::all("Tarvelin", "Settings").size(), 1);
}

// With an empty store, the window opens at the defaults and writes them back unchanged on close:
// 1000, 1000, 6500 and 6500 twips.
void tst_frmMain::exitStoresNormalPlacementUnchanged()
{
    frmMain *window = makeWindow();
    window->close();
    QCOMPARE(SettingsStore::get("Tarvelin", "Settings", "MainLeft"), QStringLiteral("1000"));
    QCOMPARE(SettingsStore::get("Tarvelin", "Settings", "MainTop"), QStringLiteral("1000"));
    QCOMPARE(SettingsStore::get("Tarvelin", "Settings", "MainWidth"), QStringLiteral("6500"));
    QCOMPARE(SettingsStore::get("Tarvelin", "Settings", "MainHeight"), QStringLiteral("6500"));
    // The window removes itself by a deferred delete; flushing those events lets the guarded
    // pointer show that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window); // deleted on close, its documents with it
}

// Each row holds an action's object name, its caption with the & mnemonic, and its shortcut text.
// An empty shortcut becomes an empty QKeySequence, meaning the item has no shortcut.
void tst_frmMain::menuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");

    const char *const rows[][3] = {
        {"mnuFileNew", "&Nuevo", "Ctrl+N"},
        {"mnuFileOpen", "&Abrir...", "Ctrl+A"},
        {"mnuFileSave", "&Guardar", "Ctrl+G"},
        {"mnuFileSaveAs", "Guardar &como...", "Ctrl+C"},
        {"mnuFilePageSetup", "Imprimir Pá&gina", ""},
        {"mnuFilePrint", "&Imprimir", ""},
        {"mnuFileInsertfile", "I&nsertar Imágen", ""},
        {"mnuFileExit", "S&alir", ""},
        {"mnuEditCut", "C&ortar", "Ctrl+O"},
        {"mnuEditCopy", "Cop&iar", "Ctrl+I"},
        {"mnuEditPaste", "&Pegar", "Ctrl+P"},
        {"mnuEditTime", "&Hora y Fecha", ""},
        {"mnuEditFind", "B&uscar", ""},
        {"mnuViewToolbar", "Barra de &Herramientas", ""},
        {"mnuViewStatusBar", "Barra de &Estado", ""},
        {"mnuWindowNewWindow", "&Nueva Ventana", ""},
        {"mnuWindowCascade", "&Cascada", ""},
        {"mnuWindowTileHorizontal", "&Alineación Horizontal", ""},
        {"mnuWindowTileVertical", "Alineación &Vertical", ""},
        {"mnuExtraWebBrowser", "&Navegador de Internet", ""},
        {"mnuExtraKlok", "&Reloj", ""},
        {"mnuExtraCalculator", "Ca&lculadora", ""},
        {"mnuExtraEditor", "E&ditor HTML", ""},
        {"mnuExtraThumbs", "&FotoExplorador", ""},
        {"mnuExtraExecute", "E&jecutar", ""},
        {"mnuHelpSearchForHelpOn", "A&yuda", ""},
        {"mnuHelpCredits", "&Créditos", ""},
        {"mnuHelpAbout", "&Información", ""},
        {"mnuOpmaakVoorgrondDonkerblauw", "Azul Marino", ""},
        {"mnuOpmaakAchtergrondPaars", "Morado", ""},
    };
    // Captions pass through fromUtf8 because several carry accented letters in the source
    // literals.
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << QString::fromUtf8(row[1]) << row[2];
}

// Beyond caption and shortcut, every listed item must start enabled in a freshly loaded window.
void tst_frmMain::menuItems()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);

    frmMain *window = makeWindow();
    auto *item = window->findChild<QAction *>(name);
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut(), QKeySequence(shortcut));
    QVERIFY(item->isEnabled());
}

void tst_frmMain::menuShortcutWinsOverTextControl()
{
    frmMain *window = makeWindow();
    window->activateWindow();
    RichTextBox *text = window->activeDocument()->rtfText();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("abc"));
    // Text is typed and selected so that Ctrl+I, if the text box took it, would visibly turn the
    // selection italic.
    text->selectAll();

    auto *saveAs = window->findChild<QAction *>(QStringLiteral("mnuFileSaveAs"));
    auto *copy = window->findChild<QAction *>(QStringLiteral("mnuEditCopy"));
    QSignalSpy saveAsSpy(saveAs, &QAction::triggered);
    QSignalSpy copySpy(copy, &QAction::triggered);
    // Save-as may open a modal dialog once the file commands are in; close whatever opens.
    TestSupport::onNextModal([](QWidget *modal) { modal->close(); });
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(saveAsSpy.count(), 1);
    // The closed save dialog took the activation with it.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    TestSupport::onNextModal([](QWidget *modal) { modal->close(); });
    QTest::keyClick(text, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(copySpy.count(), 1);
    QCOMPARE(text->selItalic(), RichTextBox::TriState::False);
}

// The size list must hold exactly these fourteen sizes in this order.
void tst_frmMain::sizeListEntries()
{
    frmMain *window = makeWindow();
    QComboBox *sizes = window->sizeList();
    QStringList entries;
    for (int i = 0; i < sizes->count(); ++i)
        entries.append(sizes->itemText(i));
    QCOMPARE(entries, QStringList({"8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"}));

    QComboBox *fonts = window->fontList();
    // Adjacent pairs are compared without regard to case, so the font list counts as sorted even
    // where capitals and small letters mix; an empty or one-entry list passes.
    for (int i = 1; i < fonts->count(); ++i)
        QVERIFY(fonts->itemText(i - 1).compare(fonts->itemText(i), Qt::CaseInsensitive) <= 0);
}

void tst_frmMain::toolbarButtons()
{
    frmMain *window = makeWindow();
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QVERIFY(toolbar);
    const QList<QAction *> buttons = toolbar->actions();
    // The 49 actions are 35 separators plus the 14 named buttons listed below: 35 + 14 = 49.
    QCOMPARE(buttons.size(), 49);

    QStringList keys;
    int separators = 0;
    for (QAction *button : buttons) {
        if (button->isSeparator()) {
            ++separators;
            continue;
        }
        keys.append(button->objectName());
        QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        // A button may carry text only if the toolbar draws icons alone, so no caption ever shows
        // beside a picture.
        QVERIFY(button->text().isEmpty() || toolbar->toolButtonStyle() == Qt::ToolButtonIconOnly);
        // A picture-only button is named for screen readers by its tooltip.
        QCOMPARE(toolbar->widgetForAction(button)->accessibleName(), button->toolTip());
    }
    QCOMPARE(separators, 35);
    QCOMPARE(keys, QStringList({"Nieuw", "Openen", "Opslaan", "Afdrukken", "Knippen", "Kopieeren", "Plakken", "Dik",
                                "Schuin", "Onderstreept", "Align Left", "Center", "Align Right", "Help2"}));
    // Three buttons serve as samples of the tooltip texts.
    QCOMPARE(TestSupport::toolbarButton(window, "Schuin")->toolTip(), QStringLiteral("Itálica"));
    QCOMPARE(TestSupport::toolbarButton(window, "Align Right")->toolTip(), QStringLiteral("Alinear a la derecha"));
    QCOMPARE(TestSupport::toolbarButton(window, "Help2")->toolTip(), QStringLiteral("Ayuda"));

    // The alignment buttons form one group: pressing one releases the others.
    QAction *left = TestSupport::toolbarButton(window, "Align Left");
    QAction *center = TestSupport::toolbarButton(window, "Center");
    // Left is checked first so that triggering Center has something to release.
    left->setChecked(true);
    center->trigger();
    QVERIFY(center->isChecked());
    QVERIFY(!left->isChecked());
}

void tst_frmMain::toolbarListsSitOnTheStretch()
{
    frmMain *window = makeWindow();
    // A known window width gives the lists a fixed toolbar layout to measure.
    window->resize(1000, 600);
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    const QRect font = window->fontList()->geometry();
    const QRect size = window->sizeList()->geometry();
    QCOMPARE(window->fontList()->parentWidget(), toolbar);
    // The gap between the lists' left edges follows their design positions: 7800 − 5160 = 2640
    // twips, converted to pixels.
    QCOMPARE(size.left() - font.left(), Units::toPixels(7800 - 5160));

    const QRect alignRight = toolbar->widgetForAction(TestSupport::toolbarButton(window, "Align Right"))->geometry();
    const QRect help = toolbar->widgetForAction(TestSupport::toolbarButton(window, "Help2"))->geometry();
    // The font list must sit after Align Right, and the size list before Help2.
    QVERIFY(alignRight.right() < font.left());
    QVERIFY(size.right() < help.left());

    // A click on a list reaches the list, not the stretch beneath it.
    for (QComboBox *list : {window->fontList(), window->sizeList()}) {
        // childAt may return a widget inside the combo box, so any descendant of the list also
        // counts as a hit.
        QWidget *hit = toolbar->childAt(list->geometry().center());
        QVERIFY2(hit == list || list->isAncestorOf(hit), hit ? hit->metaObject()->className() : "nothing");
    }
}

// The three status panels are found by object name: a status text, the date and the time.
void tst_frmMain::statusBarPanels()
{
    frmMain *window = makeWindow();
    QStatusBar *bar = window->findChild<QStatusBar *>(QStringLiteral("sbStatusBar"));
    QVERIFY(bar);
    auto *status = bar->findChild<QLabel *>(QStringLiteral("sbStatusBar.Panels(1)"));
    auto *date = bar->findChild<QLabel *>(QStringLiteral("sbStatusBar.Panels(2)"));
    auto *time = bar->findChild<QLabel *>(QStringLiteral("sbStatusBar.Panels(3)"));
    QVERIFY(status && date && time);
    QCOMPARE(status->text(), QStringLiteral("Status"));
    // The date is compared in the current locale's short format, so the expected string follows
    // the machine's settings.
    QCOMPARE(date->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // Only the last digit of the current minute is looked for, so the time format does not matter:
    // at 10:05 the check looks for "5".
    QVERIFY(time->text().contains(QString::number(QTime::currentTime().minute()).right(1)));
    // The date panel must be at least 2540 twips wide once converted to pixels.
    QVERIFY(date->width() >= Units::toPixels(2540));
}

// Load already opened Documento 1, and the New item and the New Window item each add one more,
// giving three.
void tst_frmMain::documentsAreNumberedWithoutReuse()
{
    frmMain *window = makeWindow();
    window->findChild<QAction *>(QStringLiteral("mnuFileNew"))->trigger();
    window->findChild<QAction *>(QStringLiteral("mnuWindowNewWindow"))->trigger();
    QCOMPARE(childCaptions(window), QStringList({"Documento 1", "Documento 2", "Documento 3"}));
    QCOMPARE(window->activeDocument()->windowTitle(), QStringLiteral("Documento 3"));

    // Closing the second child frees the number 2, yet the next document gets 4, because numbers
    // keep counting up and are never reused.
    window->mdiArea()->subWindowList().at(1)->close();
    // Waits until the closed child has left the list.
    QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 2);
    TestSupport::toolbarButton(window, "Nieuw")->trigger();
    QCOMPARE(childCaptions(window), QStringList({"Documento 1", "Documento 3", "Documento 4"}));
    QVERIFY(window->mdiArea()->subWindowList().last()->isMaximized());
}

void tst_frmMain::tileArrangements()
{
    frmMain *window = makeWindow();
    window->resize(900, 700);
    // Three documents are now open: the one from load and these two.
    window->openNewDocument();
    window->openNewDocument();
    QMdiSubWindow *minimized = window->mdiArea()->subWindowList().at(2);
    // The third child is minimized first, so tiling must lay out only the other two and leave the
    // minimized child where it is.
    minimized->showMinimized();
    const QRect minimizedPlace = minimized->geometry();
    const QRect area = window->mdiArea()->viewport()->rect();

    window->findChild<QAction *>(QStringLiteral("mnuWindowTileHorizontal"))->trigger();
    QMdiSubWindow *first = window->mdiArea()->subWindowList().at(0);
    QMdiSubWindow *second = window->mdiArea()->subWindowList().at(1);
    // Horizontal tiling stacks the two children across the full viewport width, each taking half
    // its height; with a 600-pixel viewport the first spans 0 to 300 and the second starts at 300.
    QCOMPARE(first->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    QCOMPARE(second->geometry().top(), area.height() / 2);
    QCOMPARE(second->width(), area.width());
    QCOMPARE(minimized->geometry(), minimizedPlace);

    window->findChild<QAction *>(QStringLiteral("mnuWindowTileVertical"))->trigger();
    // Vertical tiling splits the width the same way, with each child taking the full height.
    QCOMPARE(first->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    QCOMPARE(second->geometry().left(), area.width() / 2);
    QCOMPARE(second->height(), area.height());

    window->findChild<QAction *>(QStringLiteral("mnuWindowCascade"))->trigger();
    // Cascade only has to move the second child down and to the right of the first; the exact
    // steps are not checked.
    QVERIFY(second->geometry().top() > first->geometry().top());
    QVERIFY(second->geometry().left() > first->geometry().left());
}

// After Cascade, no child may stay maximized, and each document takes its design size of 4680 by
// 3195 twips. Its text box must still be at least 250 by 150 pixels so it stays usable.
void tst_frmMain::cascadeKeepsChildrenUsable()
{
    frmMain *window = makeWindow();
    window->resize(1000, 750);
    window->openNewDocument();
    window->openNewDocument();
    const QSize designSize = Units::rectToPixels(0, 0, 4680, 3195).size();

    window->findChild<QAction *>(QStringLiteral("mnuWindowCascade"))->trigger();
    for (QMdiSubWindow *sub : window->mdiArea()->subWindowList()) {
        QVERIFY(!sub->isMaximized());
        auto *document = qobject_cast<frmDocument *>(sub->widget());
        QVERIFY(document);
        QCOMPARE(document->size(), designSize);
        const QRect text = document->rtfText()->geometry();
        QVERIFY2(text.width() >= 250 && text.height() >= 150,
                 qPrintable(QStringLiteral("text area %1 x %2").arg(text.width()).arg(text.height())));
    }
}

// The first child opens maximized, so a form added while it is maximized must come up maximized
// too. Reactivating the first child keeps it maximized and filling the viewport.
void tst_frmMain::childActivatedWhileOneIsMaximizedIsMaximized()
{
    frmMain *window = makeWindow();
    QMdiSubWindow *first = window->mdiArea()->subWindowList().constFirst();
    QVERIFY(first->isMaximized());
    auto *form = new QWidget;
    form->resize(300, 200);
    QMdiSubWindow *other = window->addChild(form);
    QVERIFY(other->isMaximized());
    window->mdiArea()->setActiveSubWindow(first);
    QVERIFY(first->isMaximized());
    QCOMPARE(first->size(), window->mdiArea()->viewport()->size());
}

void tst_frmMain::viewTogglesHideBars()
{
    frmMain *window = makeWindow();
    auto *toolbarItem = window->findChild<QAction *>(QStringLiteral("mnuViewToolbar"));
    auto *statusItem = window->findChild<QAction *>(QStringLiteral("mnuViewStatusBar"));
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    auto *status = window->findChild<QStatusBar *>(QStringLiteral("sbStatusBar"));
    // Both View items start checked with their bars shown, and each item toggles only its own bar.
    QVERIFY(toolbarItem->isChecked() && statusItem->isChecked());
    QVERIFY(toolbar->isVisible() && status->isVisible());

    toolbarItem->trigger();
    QVERIFY(!toolbarItem->isChecked());
    QVERIFY(!toolbar->isVisible());
    QVERIFY(status->isVisible());
    statusItem->trigger();
    QVERIFY(!status->isVisible());
    toolbarItem->trigger();
    QVERIFY(toolbar->isVisible());
}

void tst_frmMain::windowMenuListsChildren()
{
    frmMain *window = makeWindow();
    window->openNewDocument();
    auto *menu = window->findChild<QMenu *>(QStringLiteral("mnuWindow"));
    // The Window menu builds its child list when it is about to show, so the signal is emitted by
    // hand here instead of opening the menu.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList listed;
    QString checked;
    for (QAction *item : menu->actions()) {
        if (item->text().contains(QLatin1String("Documento"))) {
            listed.append(item->text());
            if (item->isChecked())
                checked = item->text();
        }
    }
    // Entries are numbered in creation order with an & mnemonic, and the active child, which is
    // the last one opened, is the checked one.
    QCOMPARE(listed, QStringList({"&1 Documento 1", "&2 Documento 2"}));
    QCOMPARE(checked, QStringLiteral("&2 Documento 2"));

    // Choosing an entry activates that child.
    for (QAction *item : menu->actions()) {
        // Triggering the entry for Documento 1 must make that child active.
        if (item->text() == QLatin1String("&1 Documento 1"))
            item->trigger();
    }
    QCOMPARE(window->activeDocument()->windowTitle(), QStringLiteral("Documento 1"));
}

// While a child implementing ChildMenuBar is active, the main window shows that child's menus
// instead of its own. Its own menus come back when another child is activated or when no children
// remain.
void tst_frmMain::childMenuBarReplacesMainMenus()
{
    frmMain *window = makeWindow();
    const QStringList mainMenus = menuBarCaptions(window);
    QCOMPARE(mainMenus, QStringList({"&Archivo", "&Edición", "&Ver", "&Color", "&Ventana", "E&xtras", "&Ayuda"}));

    auto *form = new FormWithMenus;
    window->addChild(form)->showMaximized();
    QCOMPARE(menuBarCaptions(window), QStringList({"&Propio"}));
    // The main window's shortcuts are off while another menu bar is shown.
    QSignalSpy newSpy(window->findChild<QAction *>(QStringLiteral("mnuFileNew")), &QAction::triggered);
    // Ctrl+N is the New item's shortcut; while the child's bar is shown, the key must not trigger
    // it.
    QTest::keyClick(form, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(newSpy.count(), 0);

    window->mdiArea()->setActiveSubWindow(window->mdiArea()->subWindowList().first());
    QCOMPARE(menuBarCaptions(window), mainMenus);
    window->mdiArea()->setActiveSubWindow(window->mdiArea()->subWindowList().last());
    QCOMPARE(menuBarCaptions(window), QStringList({"&Propio"}));
    window->mdiArea()->closeAllSubWindows();
    // QTRY lets the children finish closing before the bar is compared.
    QTRY_COMPARE(menuBarCaptions(window), mainMenus);
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
