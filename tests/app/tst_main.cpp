// Start-up as the program runs it: Main() may run once per process.
#include "app/Main.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "platform/FontFamilies.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"
#include "platform/Units.h"
#include "support/Recorders.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Notes the first paint of the splash and the first event that reaches the
// main window, in the order they happen, and counts the splash's paints.
class StartOrder : public QObject
{
public:
    QStringList seen;
    int splashPaints = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QString name = watched->objectName();
        if (name == QLatin1String("frmSplash") && event->type() == QEvent::Paint) {
            ++splashPaints;
            note(QStringLiteral("splash painted"));
        }
        else if (name == QLatin1String("frmMain"))
            note(QStringLiteral("main window"));
        return false;
    }

private:
    void note(const QString &what)
    {
        if (!seen.contains(what))
            seen.append(what);
    }
};

} // namespace

class tst_Main : public QObject
{
    Q_OBJECT

private slots:
    void firstStartWithEmptyStore();

private:
    TestSupport::ScopedConfigHome m_config;
};

void tst_Main::firstStartWithEmptyStore()
{
    StartOrder order;
    qApp->installEventFilter(&order);
    frmMain *mainWindow = Main();
    qApp->removeEventFilter(&order);
    QCOMPARE(order.seen, QStringList({"splash painted", "main window"}));
    // Painted when it comes on screen, and not a second time for nothing.
    QCOMPARE(order.splashPaints, 1);

    // The window returned is the program's one main window, as tests outside find it.
    QWidgetList mainWindows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("frmMain"))
            mainWindows.append(top);
    }
    QCOMPARE(mainWindows, QWidgetList({mainWindow}));
    QCOMPARE(mainWindow->objectName(), QStringLiteral("frmMain"));
    QVERIFY(mainWindow->isVisible());
    QVERIFY(mainWindow->isMaximized());
    QCOMPARE(mainWindow->windowTitle(), QStringLiteral("Tarvelin (Editor y Browser) Autor: Orvane"));

    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(top->objectName() != QLatin1String("frmSplash") || !top->isVisible(), "splash still shown");

    const QList<QMdiSubWindow *> children = mainWindow->mdiArea()->subWindowList();
    QCOMPARE(children.size(), 1);
    QCOMPARE(children.first()->widget()->windowTitle(), QStringLiteral("Documento 1"));
    QVERIFY(children.first()->isMaximized());
    QCOMPARE(mainWindow->activeDocument(), children.first()->widget());

    const QRect normal = mainWindow->normalGeometry();
    QCOMPARE(normal.size(), Units::rectToPixels(1000, 1000, 6500, 6500).size());

    // The start-up choice of size 8 and the desktop's sans family reach the first document.
    auto *fonts = mainWindow->findChild<QComboBox *>(QStringLiteral("cboFont"));
    auto *sizes = mainWindow->findChild<QComboBox *>(QStringLiteral("cboSize"));
    QCOMPARE(sizes->currentText(), QStringLiteral("8"));
    QCOMPARE(TestSupport::comboEntries(fonts), FontFamilies::installed());
    QCOMPARE(fonts->currentText(), FontFamilies::defaultSans());
    RichTextBox *text = mainWindow->activeDocument()->rtfText();
    QCOMPARE(text->selFontSize(), 8.0);
    QCOMPARE(text->selFontName(), FontFamilies::defaultSans());
    QCOMPARE(mainWindow->statusSimpleText(), QStringLiteral("Cargando"));

    // Closing stores the placement: here the maximized bounds.
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
    QTRY_VERIFY(mainWindow->geometry() != Units::rectToPixels(1000, 1000, 6500, 6500));
    const QPoint position = mainWindow->pos();
    const QSize size = mainWindow->size();
    mainWindow->close();
    const auto stored = [](const char *key) { return SettingsStore::get("Tarvelin", "Settings", key).toInt(); };
    QCOMPARE(stored("MainLeft"), Units::toTwips(position.x()));
    QCOMPARE(stored("MainTop"), Units::toTwips(position.y()));
    QCOMPARE(stored("MainWidth"), Units::toTwips(size.width()));
    QCOMPARE(stored("MainHeight"), Units::toTwips(size.height()));
}

QTEST_MAIN(tst_Main)
#include "tst_main.moc"
