/*
 * Drives the photo explorer child window of the main program window through its menu action,
 * toolbar actions, mouse and wheel. It checks the grid of thumbnail buttons, the status panel, the
 * progress display and the stored window place. init fills a temporary folder with generated
 * pictures, points the settings file and XDG_CACHE_HOME into that folder, records the folder as
 * Last Path and shows a fresh main window; cleanup deletes the window and the folder. ShellOpen is
 * routed to a RecordingShell that collects the paths handed to it, and ProgramEnd is routed to a
 * counter, so tests can observe opened documents and end requests. openExplorer triggers the menu
 * action and waits for scanFinished, and the expected thumbnail order is m_names sorted without
 * regard to case.
 */
#include "app/frmMain.h"
#include "photos/ProgressPicture.h"
#include "editor/frmDocument.h"
#include "photos/basThumbs.h"
#include "photos/frmThumbs.h"
#include "platform/ProgramEnd.h"
#include "platform/RichTextBox.h"
#include "platform/ShellOpen.h"
#include "platform/Units.h"
#include "support/Recorders.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QStyleOptionTitleBar>
#include <QListWidget>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

using TestSupport::RecordingShell;

// A 2 x 2 picture in two colours, as the smallest GIF writer would make it.
const QByteArray TinyGif = QByteArray::fromHex("474946383961020002008000000000ffff0000"
                                               "2c00000000020002000002028451003b");

// Saves a picture of one colour with white pixels on every seventh column of the middle row. A
// failed save is recorded as a test failure naming the path.
void savePicture(const QString &path, QSize size, const QColor &colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < size.width(); x += 7)
        image.setPixelColor(x, size.height() / 2, Qt::white);
    QVERIFY2(image.save(path, format), qPrintable(path));
}

// Window Position from section Main, or empty when absent.
QString savedPlacement()
{
    return basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Window Position"), QString());
}

} // namespace

class tst_frmThumbs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnLastFolder();
    void opensOnlyOnce();
    void opensWideEnoughForItsCaptions();
    void clickShowsPathAndDoubleClickOpens();
    void editOpensSelected();
    void refreshShowsNewSet();
    void browseChoosesFolder();
    void browseCancelledKeepsGrid();
    void progressDuringScan();
    void layoutFollowsSize_data();
    void layoutFollowsSize();
    void scrollingMovesGrid();
    void wheelOverGridScrollsIt();
    void placementRestoredAndSaved();
    void maximizedRemembered();
    void storedPlaceOverMaximizedDocument();
    void unusableStoredPlacementGivesWay_data();
    void unusableStoredPlacementGivesWay();
    void exitClosesAndEnds();
    void exitAsksAboutUnsavedDocuments_data();
    void exitAsksAboutUnsavedDocuments();
    void exitDuringScan();

private:
    frmThumbs *openExplorer();
    QToolButton *button(int index) const;
    QLabel *pathPanel() const;

    TestSupport::ScopedConfigHome m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QStringList m_names;
    // QPointer fields turn null once their widget is deleted, which the tests use to check that
    // closing really removed the explorer.
    QPointer<frmMain> m_main;
    QPointer<frmThumbs> m_form;
    RecordingShell m_shell;
    // Counts calls to the program-end handler set in initTestCase; init resets it for each test.
    int m_endRequests = 0;
};

void tst_frmThumbs::initTestCase()
{
    // The handler stands in for ending the program, so Exit can be triggered without quitting the
    // test run.
    ProgramEnd::setHandler([this] { ++m_endRequests; });
    ShellOpen::setInstance(&m_shell);
}

void tst_frmThumbs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Anything written under the cache location goes into the temporary folder and is removed with
    // it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
    basThumbs::IniFilePath() = m_dir->filePath(QStringLiteral("tarvelin.ini"));
    m_folder = m_dir->filePath(QStringLiteral("Fotos"));
    QDir().mkpath(m_folder);
    const QColor colours[] = {Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkYellow, Qt::darkCyan};
    const QSize sizes[] = {{640, 480}, {480, 640}, {800, 600}, {1024, 768}, {300, 100}};
    m_names.clear();
    for (int i = 0; i < 5; ++i) {
        // The number is zero-padded to four digits, so i = 0 gives IMG_0001.JPG.
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
        savePicture(m_folder + u'/' + name, sizes[i], colours[i], "JPEG");
        m_names << name;
    }
    savePicture(m_folder + "/paisaje.bmp", QSize(200, 150), Qt::darkMagenta, "BMP");
    savePicture(m_folder + "/icono.ico", QSize(32, 32), Qt::red, "ICO");
    savePicture(m_folder + "/una foto con nombre largo.jpg", QSize(90, 60), Qt::gray, "JPEG");
    // A name beginning with a dot is written to the folder but left out of m_names, so the
    // explorer is expected to skip it.
    savePicture(m_folder + "/.oculta.jpg", QSize(90, 60), Qt::gray, "JPEG");
    savePicture(m_folder + "/grafico.png", QSize(90, 60), Qt::gray, "PNG");
    m_names << "icono.ico"
            << "paisaje.bmp"
            << "una foto con nombre largo.jpg"
            << "grafico.png";
    // The GIF is expected only when a reader for it is available, so the picture count is 9
    // without it and 10 with it.
    if (QImageReader::supportedImageFormats().contains("gif")) {
        QFile gif(m_folder + "/dibujo.gif");
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write(TinyGif);
        m_names << "dibujo.gif";
    }
    // Indices are compared against this case-insensitive order, in which icono.ico sorts before
    // IMG_0001.JPG and paisaje.bmp after IMG_0005.JPG.
    m_names.sort(Qt::CaseInsensitive);
    // Last Path is the folder the explorer opens on first.
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), m_folder);
    m_shell.documents.clear();
    m_endRequests = 0;

    m_main = new frmMain;
    m_main->resize(1000, 750);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void tst_frmThumbs::cleanup()
{
    // The QPointer is null when a test has already deleted the window.
    if (m_main) {
        m_main->close();
        delete m_main;
    }
    // Runs pending deferred deletions so that closed windows are gone before the folder they read
    // from is removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    basThumbs::IniFilePath().clear();
    m_dir.reset();
}

frmThumbs *tst_frmThumbs::openExplorer()
{
    // Opens the explorer through the main window's menu action.
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraThumbs"))->trigger();
    m_form = m_main->findChild<frmThumbs *>(QStringLiteral("frmThumbs"));
    if (!m_form)
        return nullptr;
    // Waits up to 20 seconds. A scan that never finishes makes this return null, and the caller's
    // QVERIFY then fails.
    QSignalSpy finished(m_form, &frmThumbs::scanFinished);
    if (!finished.wait(20000))
        return nullptr;
    return m_form;
}

QToolButton *tst_frmThumbs::button(int index) const
{
    // Thumbnail buttons are found by object name, optThumb(0) upward in grid order.
    return m_form->findChild<QToolButton *>(QStringLiteral("optThumb(%1)").arg(index));
}

QLabel *tst_frmThumbs::pathPanel() const
{
    return m_form->findChild<QLabel *>(QStringLiteral("sbrMain.Panels(2)"));
}

void tst_frmThumbs::opensOnLastFolder()
{
    frmThumbs *form = openExplorer();
    QVERIFY(form);
    // The caption is "Foto Explorador", then 91 spaces, then "Orvane".
    QCOMPARE(form->windowTitle(), QStringLiteral("Foto Explorador") + QString(91, u' ') + QStringLiteral("Orvane"));
    QVERIFY(qobject_cast<QMdiSubWindow *>(form->parentWidget()));
    QCOMPARE(form->thumbnailCount(), m_names.size());
    for (int i = 0; i < m_names.size(); ++i) {
        QToolButton *thumb = button(i);
        QVERIFY2(thumb, qPrintable(QString::number(i)));
        QCOMPARE(thumb->property("Tag").toString(), m_names.at(i));
        // Each icon holds one 64x64 image on an 80x96 button; the button after the last index must
        // not exist.
        QCOMPARE(thumb->icon().availableSizes().value(0), QSize(64, 64));
        QCOMPARE(thumb->size(), QSize(80, 96));
        QVERIFY(thumb->isVisible());
    }
    QVERIFY(!button(m_names.size()));
    // A hidden list widget holds the file names, with the folder in its Path property.
    auto *fileList = form->findChild<QListWidget *>(QStringLiteral("filHidden"));
    QVERIFY(fileList && !fileList->isVisible());
    QCOMPARE(fileList->count(), m_names.size());
    QCOMPARE(fileList->property("Path").toString(), m_folder);
    const int longName = int(m_names.indexOf("una foto con nombre largo.jpg"));
    // The long name is cut to end in "...", while the short first name shows whole.
    QVERIFY(button(longName)->text().endsWith(QLatin1String("...")));
    QCOMPARE(button(0)->text(), m_names.at(0));
    QVERIFY(button(0)->isChecked());
    auto *count = form->findChild<QLabel *>(QStringLiteral("lblCount"));
    // The count label text begins with ten spaces.
    QCOMPARE(count->text(), QStringLiteral("          Imágenes: %1").arg(m_names.size()));
    QCOMPARE(pathPanel()->text(), m_folder + u'/' + m_names.at(0));
    // After the scan the progress display is hidden, the grid is shown and no override cursor
    // remains.
    QVERIFY(!form->findChild<QWidget *>(QStringLiteral("picProgress"))->isVisible());
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("picSlide"))->isVisible());
    QVERIFY(!form->isScanning());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Saves a picture of the main window to /tmp, and the save must succeed.
    QVERIFY(m_main->grab().save(QStringLiteral("/tmp/tarvelin-photo-explorer.png")));
}

void tst_frmThumbs::opensWideEnoughForItsCaptions()
{
    // No stored place: the window opens at the size it chooses itself.
    frmThumbs *form = openExplorer();
    QVERIFY(form);
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    QVERIFY(!sub->isMaximized());

    // Builds the style's title-bar layout at the sub-window's current width to find the rectangle
    // left for the caption text.
    QStyleOptionTitleBar title;
    title.initFrom(sub);
    title.text = sub->windowTitle();
    title.titleBarFlags = sub->windowFlags();
    title.subControls = QStyle::SC_All;
    title.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, sub));
    const QRect label = sub->style()->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarLabel, sub);
    // Width of the caption in the MDI title-bar font. The label rectangle must be at least this
    // wide, so the opening size shows the whole caption.
    const int captionWidth =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(sub->windowTitle());
    QVERIFY2(label.width() >= captionWidth, qPrintable(QStringLiteral("%1 < %2").arg(label.width()).arg(captionWidth)));

    auto *toolbar = form->findChild<QWidget *>(QStringLiteral("tbrMain"));
    auto *count = form->findChild<QLabel *>(QStringLiteral("lblCount"));
    // The count is 10 with the GIF and 9 without it.
    QVERIFY(count->text().endsWith(u"Imágenes: 10") || count->text().endsWith(u"Imágenes: 9"));
    // The count label's rectangle, mapped into toolbar coordinates, must lie wholly inside the
    // toolbar.
    const QRect shown(count->mapTo(toolbar, QPoint()), count->size());
    QVERIFY2(toolbar->rect().contains(shown),
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(shown.x()).arg(shown.width()).arg(toolbar->width())));
}

void tst_frmThumbs::opensOnlyOnce()
{
    QVERIFY(openExplorer());
    // A second trigger while the explorer is open must not make another one, but must make the
    // existing one active.
    m_main->findChild<QAction *>(QStringLiteral("mnuExtraThumbs"))->trigger();
    QCOMPARE(m_main->findChildren<frmThumbs *>().size(), 1);
    QCOMPARE(m_main->activeChild(), m_form.data());
}

void tst_frmThumbs::clickShowsPathAndDoubleClickOpens()
{
    QVERIFY(openExplorer());
    // One click selects button 2, unselects button 0, writes the path to the panel and records
    // index 2 in the presenter, but opens nothing.
    QTest::mouseClick(button(2), Qt::LeftButton);
    QVERIFY(button(2)->isChecked());
    QVERIFY(!button(0)->isChecked());
    QCOMPARE(pathPanel()->text(), m_folder + u'/' + m_names.at(2));
    QCOMPARE(m_form->presenter().selectedIndex(), 2);
    QVERIFY(m_shell.documents.isEmpty());

    // A double click hands the full path of that picture to the shell.
    QTest::mouseDClick(button(3), Qt::LeftButton);
    QCOMPARE(m_shell.documents, QStringList{m_folder + u'/' + m_names.at(3)});
}

void tst_frmThumbs::editOpensSelected()
{
    QVERIFY(openExplorer());
    QAction *edit = m_form->findChild<QAction *>(QStringLiteral("Edit"));
    QVERIFY(edit);
    QCOMPARE(edit->toolTip(), QStringLiteral("Abrir la imágen seleccionada en un Editor"));
    QCOMPARE(edit->text(), QStringLiteral("&Editar"));
    QToolBar *toolbar = m_form->findChild<QToolBar *>(QStringLiteral("tbrMain"));
    // Clicks the toolbar widget that shows the Edit action; with no click before it, the selection
    // is still button 0.
    QTest::mouseClick(toolbar->widgetForAction(edit), Qt::LeftButton);
    QCOMPARE(m_shell.documents, QStringList{m_folder + u'/' + m_names.at(0)});
}

void tst_frmThumbs::refreshShowsNewSet()
{
    QVERIFY(openExplorer());
    // Removes the first picture and adds two whose names sort last, so the new set differs at both
    // ends.
    QVERIFY(QFile::remove(m_folder + u'/' + m_names.takeFirst()));
    savePicture(m_folder + "/zz nueva.bmp", QSize(64, 48), Qt::blue, "BMP");
    savePicture(m_folder + "/zz otra.bmp", QSize(64, 48), Qt::blue, "BMP");
    m_names << "zz nueva.bmp"
            << "zz otra.bmp";
    // Last Path is changed behind the form's back: refresh must rescan the folder on show and
    // leave this value untouched.
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/unchanged"));

    QSignalSpy finished(m_form, &frmThumbs::scanFinished);
    m_form->findChild<QAction *>(QStringLiteral("Refresh"))->trigger();
    // The scan runs inside trigger, so scanFinished has already fired once when trigger returns.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_form->thumbnailCount(), m_names.size());
    QCOMPARE(button(m_names.size() - 1)->property("Tag").toString(), QStringLiteral("zz otra.bmp"));
    QCOMPARE(m_form->findChild<QLabel *>(QStringLiteral("lblCount"))->text(),
             QStringLiteral("          Imágenes: %1").arg(m_names.size()));
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()),
             QStringLiteral("/unchanged"));
}

void tst_frmThumbs::browseChoosesFolder()
{
    QVERIFY(openExplorer());
    const QString other = m_dir->filePath(QStringLiteral("Otra"));
    QDir().mkpath(other);
    savePicture(other + "/sola.bmp", QSize(20, 20), Qt::green, "BMP");

    QString prompt;
    QString startFolder;
    // The handler notes the prompt and the start folder, then moves the dialog to the other folder
    // and accepts it.
    TestSupport::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        prompt = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        dialog->setDirectory(other);
        static_cast<QDialog *>(dialog)->accept();
    });
    m_form->findChild<QAction *>(QStringLiteral("Browse"))->trigger();
    QCOMPARE(prompt, QStringLiteral("Seleccione un archivo con Imágenes..."));
    QCOMPARE(startFolder, m_folder);
    QCOMPARE(m_form->thumbnailCount(), 1);
    QCOMPARE(button(0)->property("Tag").toString(), QStringLiteral("sola.bmp"));
    // The first button stayed selected, so only the folder change wrote the panel.
    QCOMPARE(pathPanel()->text(), other + u'/');
    // The chosen folder is stored as the new Last Path.
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()), other);
}

void tst_frmThumbs::browseCancelledKeepsGrid()
{
    QVERIFY(openExplorer());
    TestSupport::onNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    m_form->findChild<QAction *>(QStringLiteral("Browse"))->trigger();
    // A cancelled browse leaves the grid and the panel as they were.
    QCOMPARE(m_form->thumbnailCount(), m_names.size());
    QCOMPARE(pathPanel()->text(), m_folder + u'/' + m_names.at(0));
}

void tst_frmThumbs::progressDuringScan()
{
    QVERIFY(openExplorer());
    auto *progress = m_form->findChild<ProgressPicture *>(QStringLiteral("picProgress"));
    auto *slide = m_form->findChild<ProgressPicture *>(QStringLiteral("picProgressSlide"));
    QVERIFY(progress && slide);

    // Look at the display while the scan yields, once it shows a file.
    struct Seen
    {
        bool visible = false;
        QString text;
        QString slideText;
        int slideWidth = 0;
        int innerWidth = 0;
        QRect geometry;
        bool gridHidden = false;
        bool busyCursor = false;
    } seen;
    // The poller lives in a shared pointer that its own lambda captures, so it can post itself
    // again with a zero-delay timer until the progress display shows a file name.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll] {
        if (!progress->isVisible() || progress->text().isEmpty()) {
            QTimer::singleShot(0, *poll);
            return;
        }
        seen.visible = true;
        seen.text = progress->text();
        seen.slideText = slide->text();
        seen.slideWidth = slide->width();
        seen.innerWidth = progress->contentsRect().width();
        seen.geometry = progress->geometry();
        seen.gridHidden = !m_form->findChild<QWidget *>(QStringLiteral("picSlide"))->isVisible();
        // The cursor counts as busy only if an override cursor is set and its shape is the wait
        // cursor.
        seen.busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        m_form->grab().save(QStringLiteral("/tmp/tarvelin-photo-progress.png"));
    };
    // The first poll is posted before Refresh and runs only when the scan gives the event loop a
    // turn.
    QTimer::singleShot(0, *poll);
    m_form->findChild<QAction *>(QStringLiteral("Refresh"))->trigger();

    QVERIFY(seen.visible);
    QCOMPARE(seen.text, m_names.at(0));
    QCOMPARE(seen.slideText, seen.text);
    // The slide's width is this percentage of the progress display's inner width; for example, an
    // inner width of 300 at 10 percent gives 30.
    const int firstPercent = ThumbsPresenter::progressPercent(0, int(m_names.size()));
    QCOMPARE(seen.slideWidth, seen.innerWidth * firstPercent / 100);
    QVERIFY(seen.gridHidden);
    QVERIFY(seen.busyCursor);
    QLabel *panel = pathPanel();
    // The progress display sits exactly over the path panel, with the same left edge in form
    // coordinates and the same width.
    QCOMPARE(seen.geometry.left(), panel->mapTo(m_form, QPoint(0, 0)).x());
    QCOMPARE(seen.geometry.width(), panel->width());
    // Once the scan is over, the progress display is hidden again.
    QVERIFY(!progress->isVisible());
}

void tst_frmThumbs::layoutFollowsSize_data()
{
    QTest::addColumn<QSize>("size");
    // This row is also the smallest size the window accepts.
    QTest::newRow("minimum") << QSize(346, 378);
    QTest::newRow("wide") << QSize(700, 400);
    QTest::newRow("tall") << QSize(420, 900);
}

void tst_frmThumbs::layoutFollowsSize()
{
    QFETCH(QSize, size);
    QVERIFY(openExplorer());
    auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
    sub->resize(size);
    QCOMPARE(sub->size(), size);

    auto *frame = m_form->findChild<QFrame *>(QStringLiteral("picFrame"));
    auto *bar = m_form->findChild<QScrollBar *>(QStringLiteral("vsbSlide"));
    auto *slide = m_form->findChild<QWidget *>(QStringLiteral("picSlide"));
    const QRect inner = frame->contentsRect();
    // As many 80-pixel columns as fit beside the scroll bar, and at least one; for example, an
    // inner width of 400 with a 20-pixel bar gives 4 columns.
    const int columns = qMax(1, (inner.width() - bar->width()) / 80);
    const int count = int(m_names.size());
    // Rows round up: 10 pictures in 4 columns need 3 rows, which makes the slide 320 by 288.
    const int rows = (count + columns - 1) / columns;
    QCOMPARE(slide->size(), QSize(columns * 80, rows * 96));
    QCOMPARE(bar->width(), Units::toPixels(210));
    QCOMPARE(bar->geometry().right(), inner.width() - 1);
    // Button i sits at column i % columns and row i / columns; for example, i = 5 with 4 columns
    // lands at (80, 96).
    for (int i = 0; i < count; ++i)
        QCOMPARE(button(i)->pos(), QPoint(i % columns * 80, i / columns * 96));
    // range is how far the grid overhangs the frame. The bar is enabled when range >= 0, and its
    // maximum is range, or 0 when range is negative.
    const int range = rows * 96 - inner.height();
    QCOMPARE(bar->isEnabled(), range >= 0);
    QCOMPARE(bar->maximum(), qMax(0, range));
    // The frame starts right under the toolbar.
    QCOMPARE(frame->y(), m_form->findChild<QToolBar *>(QStringLiteral("tbrMain"))->height());

    // The window cannot be made smaller than its minimum.
    sub->resize(100, 100);
    // Asking for 100x100 leaves the window at its minimum of 346x378.
    QCOMPARE(sub->size(), QSize(346, 378));
}

void tst_frmThumbs::scrollingMovesGrid()
{
    // Twelve more pictures make the grid taller than the frame at the minimum size, so the bar has
    // a range to scroll.
    for (int i = 0; i < 12; ++i)
        savePicture(m_folder + QStringLiteral("/extra%1.bmp").arg(i), QSize(30, 20), Qt::cyan, "BMP");
    QVERIFY(openExplorer());
    auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
    sub->resize(346, 378);
    auto *bar = m_form->findChild<QScrollBar *>(QStringLiteral("vsbSlide"));
    auto *slide = m_form->findChild<QWidget *>(QStringLiteral("picSlide"));
    QVERIFY(bar->isEnabled());
    QCOMPARE(bar->singleStep(), 96);

    // A click 5 pixels above the bar's lower end moves the bar one step of 96, or to its maximum
    // when that is less.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 5));
    QCOMPARE(bar->value(), qMin(96, bar->maximum()));
    QCOMPARE(slide->y(), -bar->value());
    // Clicking the bar passes the focus to the frame.
    QVERIFY(m_form->findChild<QFrame *>(QStringLiteral("picFrame"))->hasFocus());

    bar->setValue(bar->maximum());
    QCOMPARE(slide->y(), -bar->maximum());
    // A resize puts the bar and the grid back at the top.
    sub->resize(360, 400);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(slide->y(), 0);
}

void tst_frmThumbs::wheelOverGridScrollsIt()
{
    for (int i = 0; i < 12; ++i)
        savePicture(m_folder + QStringLiteral("/extra%1.bmp").arg(i), QSize(30, 20), Qt::cyan, "BMP");
    QVERIFY(openExplorer());
    qobject_cast<QMdiSubWindow *>(m_form->parentWidget())->resize(346, 378);
    auto *bar = m_form->findChild<QScrollBar *>(QStringLiteral("vsbSlide"));
    auto *slide = m_form->findChild<QWidget *>(QStringLiteral("picSlide"));
    // The range must exceed one step, so that a one-notch move is seen as less than the full
    // range.
    QVERIFY(bar->maximum() > bar->singleStep());

    // The wheel turns over the widget under the pointer.
    const auto turnWheel = [](QWidget *over, int notches) {
        const QPoint global = over->mapToGlobal(over->rect().center());
        // The event goes to the widget really found at that point, not necessarily to over itself.
        QWidget *under = QApplication::widgetAt(global);
        QVERIFY(under);
        // An angle delta of -120 per notch on the y axis, with no pixel delta.
        QWheelEvent wheel(under->mapFromGlobal(global), global, QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
    };
    // The bar's own answer to one notch is the step the grid must take.
    turnWheel(bar, 1);
    // The distance the bar moves on its own for one notch becomes the expected step; the bar is
    // reset before the grid is tried.
    const int barStep = bar->value();
    QVERIFY(barStep > 0);
    bar->setValue(0);

    turnWheel(button(1), 1);
    QCOMPARE(bar->value(), barStep);
    QCOMPARE(slide->y(), -barStep);
    // A notch the other way over the frame brings the bar and the grid back to 0.
    turnWheel(m_form->findChild<QFrame *>(QStringLiteral("picFrame")), -1);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(slide->y(), 0);
}

void tst_frmThumbs::placementRestoredAndSaved()
{
    // Stored numbers are fifteen times the pixel values, as the expected geometry shows: 1500,
    // 750, 6000 and 6300 become x 100, y 50, width 400 and height 420.
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Window Position"),
                        QStringLiteral("1500, 750, 6000, 6300"));
    QVERIFY(openExplorer());
    auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
    QCOMPARE(sub->geometry(), QRect(100, 50, 400, 420));

    sub->setGeometry(30, 45, 500, 450);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_form);
    // The closed window's 30, 45, 500 and 450 are stored multiplied by 15 as 450, 675, 7500 and
    // 6750, and Maximized is set to False.
    QCOMPARE(savedPlacement(), QStringLiteral("450, 675, 7500, 6750"));
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Maximized"), QString()),
             QStringLiteral("False"));

    QVERIFY(openExplorer());
    // Reopening puts the window back where it was when closed.
    QCOMPARE(qobject_cast<QMdiSubWindow *>(m_form->parentWidget())->geometry(), QRect(30, 45, 500, 450));
}

void tst_frmThumbs::maximizedRemembered()
{
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Window Position"),
                        QStringLiteral("1500, 750, 6000, 6300"));
    QVERIFY(openExplorer());
    auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
    sub->showMaximized();
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing while maximized keeps the stored normal place unchanged and stores Maximized as
    // True.
    QCOMPARE(savedPlacement(), QStringLiteral("1500, 750, 6000, 6300"));
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Maximized"), QString()),
             QStringLiteral("True"));

    QVERIFY(openExplorer());
    QVERIFY(qobject_cast<QMdiSubWindow *>(m_form->parentWidget())->isMaximized());
}

void tst_frmThumbs::storedPlaceOverMaximizedDocument()
{
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Window Position"),
                        QStringLiteral("1500, 750, 6000, 6300"));
    // A new document opens maximized first; the explorer must still open at its stored place and
    // not maximized.
    m_main->openNewDocument();
    QVERIFY(m_main->mdiArea()->currentSubWindow()->isMaximized());
    QVERIFY(openExplorer());
    auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
    QVERIFY(!sub->isMaximized());
    QCOMPARE(sub->geometry(), QRect(100, 50, 400, 420));
}

void tst_frmThumbs::unusableStoredPlacementGivesWay_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("storedSizeKept");
    // Sizes that cannot be shown are replaced, so storedSizeKept is false. Positions far off the
    // area are moved, but the window keeps the stored 400x420 size.
    QTest::newRow("huge") << "1500, 750, 99999999, 99999999" << false;
    QTest::newRow("negative size") << "1500, 750, -6000, -6300" << false;
    QTest::newRow("far up and left") << "-100000000, -100000000, 6000, 6300" << true;
    QTest::newRow("far to the right") << "300000, 750, 6000, 6300" << true;
}

void tst_frmThumbs::unusableStoredPlacementGivesWay()
{
    QFETCH(QString, stored);
    QFETCH(bool, storedSizeKept);
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Window Position"), stored);
    QVERIFY(openExplorer());
    auto *sub = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
    const QRect area = m_main->mdiArea()->viewport()->rect();
    const QRect place = sub->geometry();
    // On the client area, title bar within reach, and of a size it can show.
    QVERIFY2(place.right() >= 50 && place.left() <= area.width() - 50 && place.top() >= 0
                 && place.top() < area.height(),
             qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
    // Width must be at least 100 and height at least 50, each at most twice the area.
    QVERIFY(place.width() >= 100 && place.width() <= 2 * area.width());
    QVERIFY(place.height() >= 50 && place.height() <= 2 * area.height());
    QCOMPARE(place.size() == QSize(400, 420), storedSizeKept);
}

void tst_frmThumbs::exitClosesAndEnds()
{
    QVERIFY(openExplorer());
    m_main->openNewDocument();
    // Makes the explorer the active window, so Exit acts while a document is also open.
    m_main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_form->parentWidget()));
    const int children = int(m_main->mdiArea()->subWindowList().size());
    QAction *exit = m_form->findChild<QAction *>(QStringLiteral("Exit"));
    QCOMPARE(exit->toolTip(), QStringLiteral("Salir del programa"));
    exit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_form);
    QCOMPARE(m_endRequests, 1);
    // Exit closes the explorer only and requests the end once; the document window stays.
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), children - 1);
    // The document made the children maximized, and the close handling said so.
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Maximized"), QStringLiteral("absent")),
             QStringLiteral("True"));
}

void tst_frmThumbs::exitAsksAboutUnsavedDocuments_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("No") << "No" << true;
    QTest::newRow("Cancelar") << "Cancelar" << false;
}

void tst_frmThumbs::exitAsksAboutUnsavedDocuments()
{
    QFETCH(QString, answer);
    QFETCH(bool, ends);
    m_main->openNewDocument();
    auto *document = qobject_cast<frmDocument *>(m_main->activeChild());
    document->rtfText()->insertPlainText(QStringLiteral("sin guardar"));
    QVERIFY(openExplorer());

    auto question = std::make_shared<QString>();
    // Clicks the message box button whose text matches the row's answer; any other modal is closed
    // without an answer.
    TestSupport::onNextModal([question, answer](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        *question = box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
    });
    m_form->findChild<QAction *>(QStringLiteral("Exit"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Exit asks about the unsaved first document by its name.
    QCOMPARE(*question, QStringLiteral("¿Desea guardar los cambios en Documento 1?"));
    // "No" lets the program end and the explorer close, while "Cancelar" stops both; the document
    // text is kept either way.
    QCOMPARE(m_endRequests, ends ? 1 : 0);
    QCOMPARE(!m_form, ends);
    QCOMPARE(document->rtfText()->text(), QStringLiteral("sin guardar"));
    // Let go, so that closing the test's main window asks nothing.
    document->rtfText()->document()->setModified(false);
}

void tst_frmThumbs::exitDuringScan()
{
    QVERIFY(openExplorer());
    auto *progress = m_form->findChild<ProgressPicture *>(QStringLiteral("picProgress"));
    QSignalSpy finished(m_form, &frmThumbs::scanFinished);
    QString shownWhenExiting;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll] {
        // Polls until the scan shows the third picture, then triggers Exit from inside the running
        // scan.
        if (!progress->isVisible() || progress->text() != m_names.at(2)) {
            QTimer::singleShot(0, *poll);
            return;
        }
        shownWhenExiting = progress->text();
        m_form->toolbarButton(QStringLiteral("Exit"))->trigger();
    };
    QTimer::singleShot(0, *poll);
    m_form->toolbarButton(QStringLiteral("Refresh"))->trigger();
    // Exit was triggered while the third name was showing, and it requested the end once.
    QCOMPARE(shownWhenExiting, m_names.at(2));
    QCOMPARE(m_endRequests, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_form);
    // The stopped scan finished nothing and left no hourglass behind.
    QCOMPARE(finished.size(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // No thumbnail buttons remain anywhere under the main window.
    QVERIFY(m_main->findChildren<QToolButton *>(QRegularExpression(QStringLiteral("^optThumb"))).isEmpty());
}

QTEST_MAIN(tst_frmThumbs)
#include "tst_frmthumbs.moc"
