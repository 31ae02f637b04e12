/*
 * Tests frmBrowser against a FakePageView, which records every call and finishes a page only when
 * the test calls complete, and a RecordingShell, which records programs instead of starting them.
 * complete sets the view's address, title and busy flag, then emits navigateComplete2 and
 * downloadComplete; these two signals drive the form's address list and caption. The form's timer,
 * found by object name, runs after navigation commands while the view's busy flag is polled, and
 * stops when the view is no longer busy. init installs the recording shell and sets PATH to an
 * empty temporary folder; cleanup restores both before deleting the form. Whether a mail program
 * exists therefore depends only on whether a test creates one in that folder.
 */
#include "htmledit/frmBrowser.h"
#include "platform/ShellOpen.h"
#include "platform/Units.h"
#include "platform/WebBrowserControl.h"
#include "support/Recorders.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// A page view that loads nothing: the test says when a page has loaded.
class FakePageView : public WebBrowserControl
{
public:
    // navigate records its address, so a check can tell which address was requested.
    void navigate(const QString &address) override { calls.append(QStringLiteral("navigate ") + address); }
    // Back and forward report false, as every call routed through record does.
    bool goBack() override { return record(QStringLiteral("goBack")); }
    bool goForward() override { return record(QStringLiteral("goForward")); }
    void goHome() override { record(QStringLiteral("goHome")); }
    void goSearch() override { record(QStringLiteral("goSearch")); }
    void refresh() override { record(QStringLiteral("refresh")); }
    void stop() override { record(QStringLiteral("stop")); }
    // The busy flag, page name and address come from public fields that the test sets directly.
    bool busy() const override { return isBusy; }
    QString locationName() const override { return title; }
    QString locationUrl() const override { return url; }
    // Offers no page content and no links.
    std::optional<QString> bodyInnerHtml() override { return std::nullopt; }
    QStringList links() override { return {}; }

    // Simulates a finished load. The state is set before the two signals are emitted, so handlers
    // that read the view see the new address and title and a view that is not busy.
    void complete(const QString &address, const QString &pageTitle)
    {
        url = address;
        title = pageTitle;
        isBusy = false;
        emit navigateComplete2(address);
        emit downloadComplete();
    }

    QStringList calls;
    bool isBusy = false;
    QString title;
    QString url;

private:
    // Records the call and returns false; callers that ignore the result use it too.
    bool record(const QString &call)
    {
        calls.append(call);
        return false;
    }
};

// Records the programs the mail buttons would start.
class RecordingShell : public ShellOpen
{
public:
    // Opening a document reports failure and records nothing.
    bool open(const QString &, const QString &) override { return false; }
    bool startProgram(const QString &program, const QStringList &arguments, const QString &) override
    {
        // Keeps only the program's file name, so a full path found on PATH still matches in the
        // checks. For example, "/tmp/x/prog" with {"-mail"} is recorded as "prog -mail".
        started.append(QFileInfo(program).fileName() + u' ' + arguments.join(u' '));
        return true;
    }
    QStringList started;
};

} // namespace

class tst_frmBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsEmpty();
    void toolbarButtons();
    void startingAddressIsVisitedAtLoad();
    void addressListHoldsEachAddressOnceNewestFirst_data();
    void addressListHoldsEachAddressOnceNewestFirst();
    void choosingAnEntryNavigates();
    void enterNavigatesToTheTypedAddress_data();
    void enterNavigatesToTheTypedAddress();
    void buttonsDriveThePageView_data();
    void buttonsDriveThePageView();
    void busyCaptionWhileLoading();
    void stopTurnsTheTimerOff();
    void mailButtonsWithoutMailProgram();
    void mailButtonsOpenTheMailProgram();
    void resizeLayout_data();
    void resizeLayout();

private:
    void visit(const QString &address, const QString &title = QStringLiteral("Page"));
    // These helpers find the form's children by object name on each call.
    QComboBox *addressBox() const { return m_form->findChild<QComboBox *>(QStringLiteral("cboAddress")); }
    QTimer *timer() const { return m_form->findChild<QTimer *>(QStringLiteral("timTimer")); }
    QAction *toolbarButton(const QString &key) const
    {
        return m_form->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->findChild<QAction *>(key);
    }

    // The view given to the form; a new one is created in each init.
    FakePageView *m_view = nullptr;
    QPointer<frmBrowser> m_form;
    // One shell object serves every test, and init clears what it recorded.
    RecordingShell m_shell;
    // The only folder on the PATH while a test runs: no mail program unless a test puts one there.
    std::unique_ptr<QTemporaryDir> m_bin;
    // The PATH saved by init so that cleanup can put it back.
    QByteArray m_path;
};

void tst_frmBrowser::init()
{
    m_view = new FakePageView;
    // The fake view is handed to the form's constructor before load.
    m_form = new frmBrowser(m_view);
    m_form->load();
    m_bin = std::make_unique<QTemporaryDir>();
    m_path = qgetenv("PATH");
    // PATH now holds only the empty temporary folder.
    qputenv("PATH", m_bin->path().toUtf8());
    m_shell.started.clear();
    // While the test runs, the form's shell calls go to the recorder.
    ShellOpen::setInstance(&m_shell);
}

void tst_frmBrowser::cleanup()
{
    // The shell instance and PATH are restored before the form is deleted; the temporary folder is
    // removed by m_bin.reset.
    ShellOpen::setInstance(nullptr);
    qputenv("PATH", m_path);
    m_bin.reset();
    delete m_form;
}

void tst_frmBrowser::visit(const QString &address, const QString &title)
{
    // A visit is only a completed load: nothing is called on the view.
    m_view->complete(address, title);
}

void tst_frmBrowser::startsEmpty()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Navegador de Internet"));
    // The editable box shows "Combo1" while holding no entries.
    QCOMPARE(addressBox()->currentText(), QStringLiteral("Combo1"));
    QCOMPARE(addressBox()->count(), 0);
    QVERIFY(addressBox()->isEditable());
    // The timer has a 5 ms interval and stays idle until a navigation command.
    QCOMPARE(timer()->interval(), 5);
    QVERIFY(!timer()->isActive());
    QVERIFY(m_view->calls.isEmpty());
    QCOMPARE(m_view->objectName(), QStringLiteral("brwWebBrowser"));
    // There is no starting address unless one is set before load.
    QCOMPARE(m_form->startingAddress(), QString());

    auto *label = m_form->findChild<QLabel *>(QStringLiteral("lblAddress"));
    QCOMPARE(label->text(), QStringLiteral("&Dirección:"));
    QCOMPARE(label->buddy(), addressBox());
    // The label's geometry in twips: x 45, y 60, width 3075, height 255.
    QCOMPARE(label->geometry(), Units::rectToPixels(45, 60, 3075, 255));
    // The box sits 50 twips from the left and 15 twips under the label. The label's bottom is 60 +
    // 255 = 315 twips, so the box's top is that in pixels plus toPixels(15).
    QCOMPARE(addressBox()->pos(), QPoint(Units::toPixels(50), label->y() + label->height() + Units::toPixels(15)));
    QCOMPARE(addressBox()->parentWidget()->objectName(), QStringLiteral("picAddress"));
}

void tst_frmBrowser::toolbarButtons()
{
    auto *bar = m_form->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    QStringList keys;
    QStringList tooltips;
    for (QAction *button : bar->actions()) {
        keys.append(button->objectName());
        tooltips.append(button->toolTip());
        const bool hasImage = !button->icon().isNull();
        // Buttons whose key starts with "tbr" have no image; every other button has a 24x24 image.
        QCOMPARE(hasImage, !button->objectName().startsWith(QLatin1String("tbr")));
        if (hasImage)
            QVERIFY(button->icon().availableSizes().contains(QSize(24, 24)));
        QVERIFY(!button->isCheckable());
        // Each button's widget has the same size as the first button's.
        QCOMPARE(bar->widgetForAction(button)->size(), bar->widgetForAction(bar->actions().constFirst())->size());
        QVERIFY(bar->widgetForAction(button)->isVisible());
    }
    QCOMPARE(keys, (QStringList{"Back", "Forward", "Stop", "Refresh", "Home", "Search", "tbrInbox", "tbrOutbox"}));
    // Only the first six tooltips are checked.
    QCOMPARE(tooltips.mid(0, 6), (QStringList{"Atrás", "Adelante", "Parar", "Recargar", "Página Principal", "Buscar"}));
    QCOMPARE(bar->iconSize(), QSize(24, 24));
}

void tst_frmBrowser::startingAddressIsVisitedAtLoad()
{
    auto *view = new FakePageView;
    frmBrowser form(view);
    // The address is set before load.
    form.setStartingAddress(QStringLiteral("file:///tmp/start.html"));
    form.load();
    auto *box = form.findChild<QComboBox *>(QStringLiteral("cboAddress"));
    QCOMPARE(box->currentText(), QStringLiteral("file:///tmp/start.html"));
    QCOMPARE(TestSupport::comboEntries(box), QStringList{QStringLiteral("file:///tmp/start.html")});
    // load navigated once to the starting address and listed it, although no complete was sent.
    QCOMPARE(view->calls, QStringList{QStringLiteral("navigate file:///tmp/start.html")});
    QVERIFY(form.findChild<QTimer *>(QStringLiteral("timTimer"))->isActive());
}

void tst_frmBrowser::addressListHoldsEachAddressOnceNewestFirst_data()
{
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QStringList>("list");

    // Each row gives the addresses visited in order and the list expected afterwards.
    QTest::newRow("one") << QStringList{"a"} << QStringList{"a"};
    QTest::newRow("two") << QStringList{"a", "b"} << QStringList{"b", "a"};
    QTest::newRow("same twice") << QStringList{"a", "a"} << QStringList{"a"};
    QTest::newRow("back to the first") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
    // Visiting a, b, c gives c, b, a. Visiting b again drops its old entry and puts it first: b,
    // c, a.
    QTest::newRow("middle moves up") << QStringList{"a", "b", "c", "b"} << QStringList{"b", "c", "a"};
    // The comparison is case-sensitive, so "A" and "a" are both kept.
    QTest::newRow("letter case counts") << QStringList{"a", "A"} << QStringList{"A", "a"};
}

void tst_frmBrowser::addressListHoldsEachAddressOnceNewestFirst()
{
    QFETCH(QStringList, visits);
    QFETCH(QStringList, list);

    for (const QString &address : std::as_const(visits)) {
        visit(QStringLiteral("file:///p/") + address, QStringLiteral("Title ") + address);
        // The form's list-updating flag is clear again after each visit.
        QVERIFY(!m_form->listUpdating());
    }
    QStringList expected;
    for (const QString &address : std::as_const(list))
        expected.append(QStringLiteral("file:///p/") + address);
    QCOMPARE(TestSupport::comboEntries(addressBox()), expected);
    // The newest address is the one shown.
    QCOMPARE(addressBox()->currentIndex(), 0);
    QCOMPARE(addressBox()->currentText(), expected.first());
    // The caption takes the title of the last page.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Title ") + visits.last());
    // Rewriting the list does not navigate again.
    QCOMPARE(m_view->calls, QStringList());
    // The timer stays off, since no command was issued.
    QVERIFY(!timer()->isActive());
}

void tst_frmBrowser::choosingAnEntryNavigates()
{
    visit(QStringLiteral("file:///p/a"));
    visit(QStringLiteral("file:///p/b"));
    addressBox()->setFocus();
    // After visiting a and then b, the list is b, a. Down moves to a, which navigates there and
    // starts the timer.
    QTest::keyClick(addressBox(), Qt::Key_Down);
    QCOMPARE(addressBox()->currentText(), QStringLiteral("file:///p/a"));
    QCOMPARE(m_view->calls, QStringList{QStringLiteral("navigate file:///p/a")});
    QVERIFY(timer()->isActive());
}

void tst_frmBrowser::enterNavigatesToTheTypedAddress_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void tst_frmBrowser::enterNavigatesToTheTypedAddress()
{
    QFETCH(int, key);
    visit(QStringLiteral("file:///p/a"));
    // QVERIFY fails the row if the helper reports that it could not type the address and press the
    // row's key.
    QVERIFY(TestSupport::typeInto(addressBox(), QStringLiteral("file:///p/typed"), Qt::Key(key)));
    QCOMPARE(m_view->calls, QStringList{QStringLiteral("navigate file:///p/typed")});
    QVERIFY(timer()->isActive());
    // Typing adds nothing to the list; only a completed navigation does.
    QCOMPARE(TestSupport::comboEntries(addressBox()), QStringList{QStringLiteral("file:///p/a")});
}

void tst_frmBrowser::buttonsDriveThePageView_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("call");

    // Each row pairs a toolbar key with the call its click must record on the view.
    QTest::newRow("back") << "Back"
                          << "goBack";
    QTest::newRow("forward") << "Forward"
                             << "goForward";
    QTest::newRow("refresh") << "Refresh"
                             << "refresh";
    QTest::newRow("home") << "Home"
                          << "goHome";
    QTest::newRow("search") << "Search"
                            << "goSearch";
}

void tst_frmBrowser::buttonsDriveThePageView()
{
    QFETCH(QString, key);
    QFETCH(QString, call);

    // The view is marked busy so that the timer started by the click is still running when it is
    // checked.
    m_view->isBusy = true;
    auto *bar = m_form->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    // A real mouse click on the button's widget rather than a trigger.
    QTest::mouseClick(bar->widgetForAction(toolbarButton(key)), Qt::LeftButton);
    QCOMPARE(m_view->calls, QStringList{call});
    QVERIFY(timer()->isActive());
}

void tst_frmBrowser::busyCaptionWhileLoading()
{
    visit(QStringLiteral("file:///p/a"), QStringLiteral("Primera"));
    m_view->isBusy = true;
    toolbarButton(QStringLiteral("Refresh"))->trigger();
    // QTRY_COMPARE waits, because the caption changes on a timer tick rather than at once.
    QTRY_COMPARE(m_form->windowTitle(), QStringLiteral("Working..."));
    QVERIFY(timer()->isActive());

    m_view->title = QStringLiteral("Segunda");
    m_view->isBusy = false;
    // Once the view is no longer busy, the timer stops and the caption takes the view's title.
    QTRY_VERIFY(!timer()->isActive());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Segunda"));
}

void tst_frmBrowser::stopTurnsTheTimerOff()
{
    m_view->isBusy = true;
    m_view->title = QStringLiteral("Medio cargada");
    toolbarButton(QStringLiteral("Back"))->trigger();
    QTRY_COMPARE(m_form->windowTitle(), QStringLiteral("Working..."));

    toolbarButton(QStringLiteral("Stop"))->trigger();
    // Stop turns the timer off at once and puts back the view's title, although the view still
    // reports busy.
    QVERIFY(!timer()->isActive());
    QCOMPARE(m_view->calls, (QStringList{"goBack", "stop"}));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Medio cargada"));

    // The timer waits for the next button, Enter or list choice.
    QWidget *focused = TestSupport::focusForTyping(addressBox());
    QVERIFY(focused);
    // Return in the address box is a navigation command and starts the timer again.
    QTest::keyClick(focused, Qt::Key_Return);
    QVERIFY(timer()->isActive());
}

void tst_frmBrowser::mailButtonsWithoutMailProgram()
{
    visit(QStringLiteral("file:///p/a"), QStringLiteral("Primera"));
    // With no program on PATH, both mail buttons start nothing, show no dialog, and leave the
    // page, caption and list as they were.
    toolbarButton(QStringLiteral("tbrInbox"))->trigger();
    toolbarButton(QStringLiteral("tbrOutbox"))->trigger();

    QTRY_VERIFY(!timer()->isActive());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_shell.started, QStringList());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Primera"));
    QCOMPARE(addressBox()->currentText(), QStringLiteral("file:///p/a"));
    QCOMPARE(TestSupport::comboEntries(addressBox()), QStringList{QStringLiteral("file:///p/a")});
    QCOMPARE(m_view->calls, QStringList());
}

void tst_frmBrowser::mailButtonsOpenTheMailProgram()
{
    // An empty file with owner read and execute permission in the PATH folder is the mail program
    // for this test.
    QFile program(m_bin->filePath(QStringLiteral("thunderbird")));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::ExeOwner));

    toolbarButton(QStringLiteral("tbrInbox"))->trigger();
    toolbarButton(QStringLiteral("tbrOutbox"))->trigger();
    m_form->buttonClick(QStringLiteral("TBROUTBOX"));
    m_form->openOutlookFolder(QStringLiteral("Contacts"));
    m_form->openOutlookFolder(QStringLiteral("inbox"));
    // Five requests are made above and four starts are expected, each with the same program and
    // argument.
    QCOMPARE(m_shell.started, QStringList(4, QStringLiteral("thunderbird -mail")));
    // No dialog is left open.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_frmBrowser::resizeLayout_data()
{
    QTest::addColumn<QSize>("formTwips");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<QSize>("viewTwips");

    // For the designed size of 6540x5130 twips, the box width is 6540 - 100 = 6440 and the view is
    // 6440 wide by 5130 - 1215 - 100 = 3815 high. For 12000x9000, the widths are 11900 and the
    // view height is 9000 - 1315 = 7685.
    QTest::newRow("designed size") << QSize(6540, 5130) << 6440 << QSize(6440, 3815);
    QTest::newRow("larger") << QSize(12000, 9000) << 11900 << QSize(11900, 7685);
    // A height of 1200 twips leaves no room, so the view keeps its earlier height of 3815 while
    // the widths still follow 9000 - 100.
    QTest::newRow("too low for the view") << QSize(9000, 1200) << 8900 << QSize(8900, 3815);
    // At 60 twips wide the widths would be negative as well, so the box and the view keep all
    // their earlier values.
    QTest::newRow("too small for anything") << QSize(60, 600) << 6440 << QSize(6440, 3815);
}

void tst_frmBrowser::resizeLayout()
{
    QFETCH(QSize, formTwips);
    QFETCH(int, boxWidth);
    QFETCH(QSize, viewTwips);

    // Resizing to the designed size first makes the designed values the earlier ones, whatever a
    // previous row left behind.
    m_form->resize(Units::toPixels(6540), Units::toPixels(5130));
    m_form->resize(Units::toPixels(formTwips.width()), Units::toPixels(formTwips.height()));
    QCOMPARE(addressBox()->width(), Units::toPixels(boxWidth));
    // The view is fixed at 50 twips from the left and 1215 twips from the top.
    QCOMPARE(m_view->geometry(), QRect(Units::toPixels(50), Units::toPixels(1215), Units::toPixels(viewTwips.width()),
                                       Units::toPixels(viewTwips.height())));
    auto *strip = m_form->findChild<QWidget *>(QStringLiteral("picAddress"));
    // The address strip spans the form's width from 540 twips down and is 675 twips high, so it
    // ends at 1215, where the view starts.
    QCOMPARE(strip->geometry(), QRect(0, Units::toPixels(540), m_form->width(), Units::toPixels(675)));
}

QTEST_MAIN(tst_frmBrowser)
#include "tst_frmbrowser.moc"
