/*
 * Tests a thumbnail presenter by driving it against a recording view and a recording shell, over
 * real picture files written into a temporary folder. Each test runs after init, which points the
 * cache, the settings file and the shell at fresh test state. Most tests call selectFolder or
 * loadThumbnails, then check the ordered log of calls and texts that the view received. Others
 * call the pure helpers directly: the file list, progress and count texts, window placement
 * parsing and grid layout. The cache tests read the thumbnail folders that the presenter writes
 * under the redirected cache home.
 */
#include "photos/GridLayout.h"
#include "photos/ThumbnailCache.h"
#include "photos/ImageFileList.h"
#include "photos/ThumbsPresenter.h"
#include "photos/ThumbsView.h"
#include "photos/WindowPlacement.h"
#include "photos/basThumbs.h"
#include "platform/ShellOpen.h"

#include "support/Recorders.h"
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Records what the presenter asks of its window, in order.
class RecordingView : public ThumbsView
{
public:
    // Back-pointer set by init, so that selectFirstThumbnail can click the first thumbnail the way
    // a user would.
    ThumbsPresenter *presenter = nullptr;
    // Ordered record of busy and idle states and of the clear, init, hide and grid calls, so tests
    // can compare the whole call sequence at once.
    QStringList log;
    // Every percentage passed to showProgress, in order; tests clear it to look at a single scan.
    QList<int> percents;
    QStringList progressNames;
    // Every count text in the order it was set; a scan that draws pictures is expected to set one
    // before drawing and one after.
    QStringList countTexts;
    QStringList listed;
    QString pathText;
    // Tags and pictures run in parallel: slot 0 stands for the first grid button, which init seeds
    // with an empty tag and clearGrid keeps.
    QStringList tags;
    QList<QImage> pictures;
    bool firstSelected = false;
    // Returned from chooseFolder; when it is empty the tests treat it as a cancelled dialog.
    QString folderToChoose;
    QString offeredFolder;
    // One-shot hook that runs inside the next yieldToEvents, so a test can act in the middle of a
    // scan.
    std::function<void()> onYield;
    // Counts finishScan calls: a scan that is replaced by a nested one or stopped must not add to
    // it.
    int finished = 0;

    void setBusy(bool busy) override { log << (busy ? "busy" : "idle"); }
    void setPathText(const QString &text) override { pathText = text; }
    void setCountText(const QString &text) override { countTexts << text; }
    void setFileList(const QString &, const QStringList &names) override { listed = names; }
    // Drops every thumbnail except slot 0, because the presenter reuses the first button instead
    // of removing it.
    void clearGrid() override
    {
        log << "clear";
        tags = tags.mid(0, 1);
        pictures = pictures.mid(0, 1);
    }
    // The hook is moved out and cleared before it runs, so a hook may re-arm itself by setting
    // onYield again, and a nested scan's own yields do not run it twice.
    void yieldToEvents() override
    {
        if (onYield) {
            auto once = std::move(onYield);
            onYield = nullptr;
            once();
        }
    }
    // Blocks until Qt has more events to process, using the real event loop rather than the hook.
    void waitForEvents() override { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }
    void initProgress() override { log << "init"; }
    void showProgress(int percent, const QString &text) override
    {
        percents << percent;
        progressNames << text;
    }
    void hideProgress() override { log << "hide"; }
    // The assertion allows only two kinds of call: overwriting slot 0 (index 0 while the list is
    // not empty) or appending exactly at the end. For example, with tags {"", "a"} the next call
    // must use index 2.
    void setThumbnail(int index, const QString &tag, const QImage &picture) override
    {
        QCOMPARE(index, int(index < tags.size() && index == 0 ? 0 : tags.size()));
        if (index < tags.size()) {
            tags[index] = tag;
            pictures[index] = picture;
        } else {
            tags << tag;
            pictures << picture;
        }
    }
    // Clicks thumbnail 0 only once in the view's lifetime, so later scans leave pathText alone
    // unless the presenter sets it by another route.
    void selectFirstThumbnail() override
    {
        if (!firstSelected) {
            firstSelected = true;
            presenter->thumbnailClicked(0);
        }
    }
    void showGrid() override { log << "grid"; }
    void finishScan() override { ++finished; }
    // Keeps the folder the presenter offers as the dialog's starting point, so tests can check
    // which folder was remembered.
    QString chooseFolder(const QString &, const QString &initial) override
    {
        offeredFolder = initial;
        return folderToChoose;
    }
    // The background and foreground colours are read back in scansFolder, where a small icon is
    // framed inside its box.
    QColor thumbnailBack() const override { return Qt::lightGray; }
    QColor thumbnailFore() const override { return Qt::black; }
};

using TestSupport::RecordingShell;

// Writes a one-colour picture in the given format and fails the test, naming the path, when Qt
// cannot save that format.
void saveImage(const QString &path, QSize size, const char *format, const QColor &colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY2(image.save(path, format), qPrintable(path));
}

// Writes raw bytes and truncates any existing file; used for files with a picture extension whose
// content is not a picture.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class tst_ThumbsPresenter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsPictureFiles();
    void scansFolder();
    void progressValues_data();
    void progressValues();
    void countTextGroupsThousands();
    void skipsFilesThatDoNotLoad();
    void emptyFolderKeepsFirstButton();
    void folderChangeTexts();
    void missingFolderChangesNothing();
    void browseCancelledChangesNothing();
    void browseScansAndRemembers();
    void nestedScanTakesOver();
    void refreshShowsNewFiles();
    void folderVanishesDuringScan();
    void selectionPath_data();
    void selectionPath();
    void openWithEmptyTagOpensFolder();
    void placement_data();
    void placement();
    void maximized_data();
    void maximized();
    void grid_data();
    void grid();
    void hugeGridScrollsInCoarseSteps();
    void newFormatsDrawn_data();
    void newFormatsDrawn();
    void secondScanComesFromCache();
    void changedPictureIsDecodedAgain();
    void failedDecodeIsNotRetried();
    void closingMidScanLeavesNoPartialFile();

private:
    QString cacheFolder(const QString &size) const;
    QString makeFolder(const QString &name);

    // A fresh temporary folder per test holds the pictures, the cache home and the settings file,
    // and deleting it removes them all.
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingView m_view;
    std::unique_ptr<ThumbsPresenter> m_presenter;
    RecordingShell m_shell;
};

// Order matters: the cache home and settings path are redirected before the presenter exists, and
// the view is reset before the presenter takes its address.
void tst_ThumbsPresenter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Thumbnail cache files land under the temporary folder as cache/thumbnails/<size>, which
    // cacheFolder rebuilds.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
    basThumbs::IniFilePath() = m_dir->filePath(QStringLiteral("settings.ini"));
    // Assigning a fresh view wipes everything recorded by the previous test while keeping the
    // member's address, which the presenter holds.
    m_view = RecordingView();
    m_presenter = std::make_unique<ThumbsPresenter>(&m_view);
    m_view.presenter = m_presenter.get();
    m_view.tags = {QString()};
    m_view.pictures = {QImage()};
    m_shell.documents.clear();
    ShellOpen::setInstance(&m_shell);
}

// The shell instance is cleared first and the presenter is destroyed before the temporary folder,
// so the presenter is gone before the folder it writes into is removed.
void tst_ThumbsPresenter::cleanup()
{
    ShellOpen::setInstance(nullptr);
    m_presenter.reset();
    basThumbs::IniFilePath().clear();
    m_dir.reset();
}

// For example, "normal" gives <temp>/cache/thumbnails/normal; "fail" gives the folder where failed
// decodes are recorded.
QString tst_ThumbsPresenter::cacheFolder(const QString &size) const
{
    return m_dir->filePath(QStringLiteral("cache/thumbnails/") + size);
}

QString tst_ThumbsPresenter::makeFolder(const QString &name)
{
    const QString folder = m_dir->filePath(name);
    QDir().mkpath(folder);
    return folder;
}

// Only real files with a picture extension are expected, matched without regard to case and sorted
// without regard to case (A.bmp comes before b.JPG). The hidden file, the text file and the folder
// named sub.jpg are all left out.
void tst_ThumbsPresenter::listsPictureFiles()
{
    const QString folder = makeFolder(QStringLiteral("mixed"));
    saveImage(folder + "/b.JPG", QSize(40, 30), "JPEG");
    saveImage(folder + "/A.bmp", QSize(40, 30), "BMP");
    saveImage(folder + "/c.jpeg", QSize(40, 30), "JPEG");
    saveImage(folder + "/d.Ico", QSize(16, 16), "ICO");
    saveImage(folder + "/e.png", QSize(40, 30), "PNG");
    saveImage(folder + "/f.webp", QSize(40, 30), "WEBP");
    saveImage(folder + "/g.TIF", QSize(40, 30), "TIFF");
    saveImage(folder + "/h.tiff", QSize(40, 30), "TIFF");
    saveImage(folder + "/.hidden.jpg", QSize(40, 30), "JPEG");
    writeBytes(folder + "/notes.txt", "x");
    QDir(folder).mkdir(QStringLiteral("sub.jpg"));

    ImageFileList list;
    QVERIFY(list.setPath(folder));
    QCOMPARE(list.names(), (QStringList{"A.bmp", "b.JPG", "c.jpeg", "d.Ico", "e.png", "f.webp", "g.TIF", "h.tiff"}));
    QCOMPARE(list.pathWithSeparator(), folder + u'/');
    // A failed setPath leaves the previous path in place.
    QVERIFY(!list.setPath(folder + "/missing"));
    QCOMPARE(list.path(), folder);
    // The root folder already ends in a separator, so none is added.
    QVERIFY(list.setPath(QStringLiteral("/")));
    QCOMPARE(list.pathWithSeparator(), QStringLiteral("/"));
}

// A full scan of three files: tags, progress names and the file list all come out in sorted order,
// and one progress step is shown per file.
void tst_ThumbsPresenter::scansFolder()
{
    const QString folder = makeFolder(QStringLiteral("fotos"));
    saveImage(folder + "/one.jpg", QSize(640, 480), "JPEG", Qt::red);
    saveImage(folder + "/two.bmp", QSize(100, 75), "BMP", Qt::green);
    saveImage(folder + "/three.ico", QSize(32, 32), "ICO", Qt::blue);
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);

    m_presenter->selectFolder(true);
    QCOMPARE(m_view.tags, (QStringList{"one.jpg", "three.ico", "two.bmp"}));
    QCOMPARE(m_view.progressNames, m_view.tags);
    QCOMPARE(m_view.listed, m_view.tags);
    QCOMPARE(m_view.percents, (QList<int>{33, 67, 100}));
    // The first count text comes before any scan; the two later ones differ only in their leading
    // spaces.
    QCOMPARE(m_view.countTexts, (QStringList{"Images: 0", "         Imágenes: 3", "          Imágenes: 3"}));
    // Busy first and idle last bracket the scan; the grid is cleared and progress is started
    // before any thumbnail is drawn.
    QCOMPARE(m_view.log, (QStringList{"busy", "clear", "init", "hide", "grid", "idle"}));
    // pathText holds the first file because selectFirstThumbnail clicked thumbnail 0.
    QCOMPARE(m_view.pathText, folder + "/one.jpg");
    QCOMPARE(m_view.finished, 1);
    QCOMPARE(m_presenter->selectedIndex(), 0);
    // Thumbnails are 64 by 64. A 640 by 480 red JPEG still has a red centre, allowing for JPEG
    // loss.
    QCOMPARE(m_view.pictures.at(0).size(), QSize(64, 64));
    const QColor centre = m_view.pictures.at(0).pixelColor(32, 32);
    QVERIFY2(centre.red() > 245 && centre.green() < 10 && centre.blue() < 10, qPrintable(centre.name()));
    // The icon is drawn unscaled in the middle of its box.
    QCOMPARE(m_view.pictures.at(1).pixelColor(15, 15), QColor(Qt::black));
    // The 32-pixel icon covers 16 to 47 in the 64-pixel box; pixel 15 holds the foreground colour
    // and pixel 14 the background.
    QCOMPARE(m_view.pictures.at(1).pixelColor(16, 16), QColor(Qt::blue));
    QCOMPARE(m_view.pictures.at(1).pixelColor(14, 14), QColor(Qt::lightGray));
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()), folder);
}

void tst_ThumbsPresenter::progressValues_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("three") << 3 << QList<int>{33, 67, 100};
    QTest::newRow("eight") << 8 << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
    QTest::newRow("one") << 1 << QList<int>{100};
}

// Each step is (j + 1) * 100 / count, with halves rounded to even: for 8 files 12.5 becomes 12 and
// 37.5 becomes 38, while 2 of 3 gives 66.7, which rounds to 67.
void tst_ThumbsPresenter::progressValues()
{
    QFETCH(int, count);
    QFETCH(QList<int>, expected);
    QList<int> values;
    for (int j = 0; j < count; ++j)
        values << ThumbsPresenter::progressPercent(j, count);
    QCOMPARE(values, expected);
}

// Digit grouping follows the default locale: a comma for US English, a period for Spain, none for
// the C locale. In each expected text the number of leading spaces equals the first argument.
void tst_ThumbsPresenter::countTextGroupsThousands()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ThumbsPresenter::countText(10, 1234567), QStringLiteral("          Imágenes: 1,234,567"));
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QCOMPARE(ThumbsPresenter::countText(9, 12345), QStringLiteral("         Imágenes: 12.345"));
    QLocale::setDefault(QLocale::c());
    QCOMPARE(ThumbsPresenter::countText(9, 0), QStringLiteral("         Imágenes: 0"));
}

// All four files get a progress step, but only the two that decode get a thumbnail.
void tst_ThumbsPresenter::skipsFilesThatDoNotLoad()
{
    const QString folder = makeFolder(QStringLiteral("broken"));
    writeBytes(folder + "/a.jpg", "not a jpeg");
    saveImage(folder + "/b.gif.jpg", QSize(50, 50), "JPEG");
    writeBytes(folder + "/c.bmp", QByteArray("BM") + QByteArray(10, '\0'));
    // The content decides, not the extension: PNG data under a .bmp name is still drawn.
    saveImage(folder + "/d.bmp", QSize(50, 50), "PNG"); // mislabelled, still a picture
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);

    m_presenter->selectFolder(true);
    QCOMPARE(m_view.percents, (QList<int>{25, 50, 75, 100}));
    QCOMPARE(m_view.tags, (QStringList{"b.gif.jpg", "d.bmp"}));
    // The count before drawing is the number of files (4), and the count after is the number of
    // pictures drawn (2).
    QCOMPARE(m_view.countTexts.mid(1), (QStringList{"         Imágenes: 4", "          Imágenes: 2"}));
    // Index 1 is the second drawn thumbnail, not the second file in the folder.
    QCOMPARE(m_presenter->tag(1), QStringLiteral("d.bmp"));
}

// A folder whose only file fails to decode still reports 100 percent, and the count drops to 0.
void tst_ThumbsPresenter::emptyFolderKeepsFirstButton()
{
    const QString full = makeFolder(QStringLiteral("full"));
    saveImage(full + "/x.bmp", QSize(10, 10), "BMP");
    const QString empty = makeFolder(QStringLiteral("empty"));
    writeBytes(empty + "/only.jpg", "garbage");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), full);
    m_presenter->selectFolder(true);

    m_view.folderToChoose = empty;
    m_view.percents.clear();
    m_presenter->selectFolder(false);
    QCOMPARE(m_view.percents, QList<int>{100});
    QCOMPARE(m_view.countTexts.last(), QStringLiteral("          Imágenes: 0"));
    // The first button keeps the last picture made, still selected.
    QCOMPARE(m_view.tags, QStringList{"x.bmp"});
    QCOMPARE(m_presenter->selectedIndex(), 0);
}

// Rescanning the current folder sends the two count texts again; the comment below states what
// else is expected not to happen.
void tst_ThumbsPresenter::folderChangeTexts()
{
    const QString folder = makeFolder(QStringLiteral("f"));
    saveImage(folder + "/x.bmp", QSize(10, 10), "BMP");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);
    m_view.pathText = QStringLiteral("kept");
    m_view.countTexts.clear();
    // The same folder again raises no folder change.
    m_presenter->selectFolder(true);
    QCOMPARE(m_view.pathText, QStringLiteral("kept"));
    QCOMPARE(m_view.countTexts, (QStringList{"         Imágenes: 1", "          Imágenes: 1"}));
}

// A remembered folder that no longer exists leaves the view untouched, keeps the presenter's
// folder empty and leaves the setting unchanged.
void tst_ThumbsPresenter::missingFolderChangesNothing()
{
    const QString missing = m_dir->filePath(QStringLiteral("gone"));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), missing);
    m_presenter->selectFolder(true);
    QVERIFY(m_view.log.isEmpty());
    QVERIFY(m_view.countTexts.isEmpty());
    QCOMPARE(m_presenter->folder(), QString());
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()), missing);
}

// The dialog opens on the remembered folder; cancelling it starts no scan, so no busy entry is
// logged.
void tst_ThumbsPresenter::browseCancelledChangesNothing()
{
    m_view.folderToChoose.clear();
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/last"));
    m_presenter->selectFolder(false);
    QCOMPARE(m_view.offeredFolder, QStringLiteral("/last"));
    QVERIFY(m_view.log.isEmpty());
}

// With no remembered folder in the fresh settings file, the dialog opens on the default pictures
// folder. The chosen folder is then scanned and saved as Last Path.
void tst_ThumbsPresenter::browseScansAndRemembers()
{
    const QString folder = makeFolder(QStringLiteral("chosen"));
    saveImage(folder + "/p.bmp", QSize(10, 10), "BMP");
    m_view.folderToChoose = folder;
    m_presenter->selectFolder(false);
    QCOMPARE(m_view.offeredFolder, basThumbs::DefaultPicturesFolder());
    QCOMPARE(m_view.tags, QStringList{"p.bmp"});
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()), folder);
}

// The nested selectFolder runs inside the first scan's yield. The outer scan must give way: only
// the second folder's picture remains, finishScan runs once, and the view ends idle.
void tst_ThumbsPresenter::nestedScanTakesOver()
{
    const QString first = makeFolder(QStringLiteral("first"));
    for (const char *name : {"1.bmp", "2.bmp", "3.bmp"})
        saveImage(first + u'/' + QLatin1String(name), QSize(10, 10), "BMP");
    const QString second = makeFolder(QStringLiteral("second"));
    saveImage(second + "/only.bmp", QSize(10, 10), "BMP");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), first);

    // While the first scan yields, the user browses to another folder.
    m_view.folderToChoose = second;
    m_view.onYield = [this] { m_presenter->selectFolder(false); };
    m_presenter->selectFolder(true);
    QCOMPARE(m_view.tags, QStringList{"only.bmp"});
    QCOMPARE(m_view.finished, 1);
    QCOMPARE(m_view.log.last(), QStringLiteral("idle"));
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()), second);
}

// loadThumbnails rescans the presenter's own folder, not the setting: Last Path is set elsewhere
// first, and the new file list is still read from the original folder.
void tst_ThumbsPresenter::refreshShowsNewFiles()
{
    const QString folder = makeFolder(QStringLiteral("r"));
    saveImage(folder + "/a.bmp", QSize(10, 10), "BMP");
    saveImage(folder + "/b.bmp", QSize(10, 10), "BMP");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);
    QCOMPARE(m_view.tags.size(), 2);

    QFile::remove(folder + "/a.bmp");
    saveImage(folder + "/c.bmp", QSize(10, 10), "BMP");
    saveImage(folder + "/d.bmp", QSize(10, 10), "BMP");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QStringLiteral("/elsewhere"));
    QVERIFY(m_presenter->loadThumbnails());
    QCOMPARE(m_view.tags, (QStringList{"b.bmp", "c.bmp", "d.bmp"}));
    QCOMPARE(m_view.countTexts.last(), QStringLiteral("          Imágenes: 3"));
    // Refreshing does not touch the remembered folder.
    QCOMPARE(basThumbs::ReadIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString()),
             QStringLiteral("/elsewhere"));
}

// The hook re-arms itself on every yield and deletes the folder on the third one.
void tst_ThumbsPresenter::folderVanishesDuringScan()
{
    const QString folder = makeFolder(QStringLiteral("vanishing"));
    // More files than are ever queued for decoding ahead of the progress.
    for (int i = 10; i < 30; ++i)
        saveImage(folder + QStringLiteral("/%1.bmp").arg(i), QSize(30, 20), "BMP");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    int yields = 0;
    std::function<void()> countYields;
    countYields = [&] {
        if (++yields == 3)
            QVERIFY(QDir(folder).removeRecursively());
        m_view.onYield = countYields;
    };
    m_view.onYield = countYields;
    m_presenter->selectFolder(true);
    m_view.onYield = nullptr;

    // Every file still gets a progress step (20 in all), but fewer than 20 are drawn, and the
    // final count matches the number actually drawn.
    QCOMPARE(m_view.finished, 1);
    QCOMPARE(m_view.percents.size(), 20);
    QVERIFY(m_view.tags.size() < 20);
    QCOMPARE(m_view.countTexts.last(), QStringLiteral("          Imágenes: %1").arg(m_view.tags.size()));
    QCOMPARE(m_view.log.last(), QStringLiteral("idle"));
}

void tst_ThumbsPresenter::selectionPath_data()
{
    QTest::addColumn<bool>("root");
    QTest::newRow("folder") << false;
    QTest::newRow("with trailing separator") << true;
}

// With or without a trailing separator on the remembered folder, the selected path must contain
// exactly one separator before the file name.
void tst_ThumbsPresenter::selectionPath()
{
    QFETCH(bool, root);
    QString folder = makeFolder(QStringLiteral("sel"));
    for (const char *name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"})
        saveImage(folder + u'/' + QLatin1String(name), QSize(20, 20), "JPEG");
    if (root)
        folder += u'/';
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);

    const QString expected = m_dir->filePath(QStringLiteral("sel/IMG_0003.JPG"));
    m_presenter->thumbnailClicked(2);
    QCOMPARE(m_view.pathText, expected);
    QCOMPARE(m_presenter->selectedIndex(), 2);
    // Opening hands the full path of the selected file to the shell.
    m_presenter->openSelected();
    QCOMPARE(m_shell.documents, QStringList{expected});
}

// Before any folder is loaded, openSelected opens nothing. In a folder without pictures the empty
// tag makes it open the folder itself, with a trailing separator.
void tst_ThumbsPresenter::openWithEmptyTagOpensFolder()
{
    m_presenter->openSelected();
    QVERIFY(m_shell.documents.isEmpty());

    const QString folder = makeFolder(QStringLiteral("nothing"));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);
    m_presenter->openSelected();
    QCOMPARE(m_shell.documents, QStringList{folder + u'/'});
}

void tst_ThumbsPresenter::placement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    // Any part that is missing or blank keeps the value from this current rectangle.
    const QRect current(10, 20, 5190, 5670);
    QTest::newRow("all four") << "1200, 900, 6000, 5400" << QRect(1200, 900, 6000, 5400);
    QTest::newRow("empty keeps all") << "" << current;
    QTest::newRow("two parts") << "100, 200" << QRect(100, 200, 5190, 5670);
    // Without ", " between them the whole text is one part, and only its leading 100 becomes the
    // left edge.
    QTest::newRow("no spaces is one part") << "100,200,300,400" << QRect(100, 20, 5190, 5670);
    // Halves round to even: 100.5 gives 100 and 101.5 gives 102.
    QTest::newRow("halves to even") << "100.5, 101.5, 6000, 5400" << QRect(100, 102, 6000, 5400);
    QTest::newRow("not numbers give 0") << "abc, x, 6000, 5400" << QRect(0, 0, 6000, 5400);
    QTest::newRow("blank part keeps value") << "100, , 300, 400" << QRect(100, 20, 300, 400);
    QTest::newRow("extra parts dropped") << "1, 2, 3, 4, 5" << QRect(1, 2, 3, 4);
    QTest::newRow("negative") << "-300, -15, 6000, 5400" << QRect(-300, -15, 6000, 5400);
    // A huge value is expected to be held at 100000000 rather than overflow.
    QTest::newRow("absurd") << "1e300, 0, 6000, 5400" << QRect(100000000, 0, 6000, 5400);
}

void tst_ThumbsPresenter::placement()
{
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    QCOMPARE(WindowPlacement::parse(text, QRect(10, 20, 5190, 5670)), expected);
}

void tst_ThumbsPresenter::maximized_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("lower case") << "true" << true;
    QTest::newRow("False") << "False" << false;
    // Any nonzero number counts as maximized; text other than true, in any case, or a number
    // counts as not maximized.
    QTest::newRow("number") << "-1" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("junk") << "yes" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_ThumbsPresenter::maximized()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(WindowPlacement::readMaximized(text), expected);
    // format writes the four values separated by ", ", the same form that parse reads.
    QCOMPARE(WindowPlacement::format(QRect(1200, 900, 6000, 5400)), QStringLiteral("1200, 900, 6000, 5400"));
}

void tst_ThumbsPresenter::grid_data()
{
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("slide");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("position");
    // Worked example: 334 pixels wide fits 4 columns of 80 pixels, so the slide is 320 wide. 10
    // items need 3 rows of 96, giving a height of 288. The maximum is 288 - 200 = 88, and item 5
    // sits in row 1, column 1, at (80, 96).
    QTest::newRow("worked example") << QSize(334, 200) << 10 << 4 << QSize(320, 288) << 88 << true << 5
                                    << QPoint(80, 96);
    QTest::newRow("8 in 4 columns") << QSize(334, 400) << 8 << 4 << QSize(320, 192) << 0 << false << 7
                                    << QPoint(240, 96);
    QTest::newRow("9 in 4 columns") << QSize(334, 100) << 9 << 4 << QSize(320, 288) << 188 << true << 8
                                    << QPoint(0, 192);
    QTest::newRow("exactly fits") << QSize(334, 288) << 12 << 4 << QSize(320, 288) << 0 << true << 11
                                  << QPoint(240, 192);
    // Even a frame narrower than one cell gets one column, so three items stack into three rows.
    QTest::newRow("narrow frame") << QSize(50, 100) << 3 << 1 << QSize(80, 288) << 188 << true << 2 << QPoint(0, 192);
    QTest::newRow("only the first") << QSize(334, 200) << 1 << 4 << QSize(320, 96) << 0 << false << 0 << QPoint(0, 0);
}

void tst_ThumbsPresenter::grid()
{
    QFETCH(QSize, inner);
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(QSize, slide);
    QFETCH(int, maximum);
    QFETCH(bool, enabled);
    QFETCH(int, index);
    QFETCH(QPoint, position);
    // Each case uses a 14-pixel argument and 80 by 96 cells; columns, slide size, scroll range and
    // the position of one index are checked against the table.
    const GridLayout grid = GridLayout::compute(inner, 14, QSize(80, 96), count);
    QCOMPARE(grid.columns, columns);
    QCOMPARE(grid.slideSize, slide);
    QCOMPARE(grid.maximum, maximum);
    QCOMPARE(grid.scrollEnabled, enabled);
    QCOMPARE(grid.position(index), position);
    // When scrolling is on, one step is one row, one page is the visible height, and the largest
    // value moves the slide up by the full maximum.
    if (enabled) {
        QCOMPARE(grid.singleStep, 96);
        QCOMPARE(grid.pageStep, inner.height());
        QCOMPARE(grid.slideTop(grid.maximum), -maximum);
    }
}

void tst_ThumbsPresenter::hugeGridScrollsInCoarseSteps()
{
    // 2000 rows of 96 pixels: far beyond a 16-bit scroll bar.
    const GridLayout grid = GridLayout::compute(QSize(334, 500), 14, QSize(80, 96), 8000);
    // 8000 items in 4 columns make 2000 rows, 192000 pixels in total.
    QCOMPARE(grid.rows, 2000);
    QVERIFY(grid.maximum <= GridLayout::MaxScrollValue);
    // unit above 1 means each scroll value moves the slide by more than one pixel, which keeps the
    // range within MaxScrollValue.
    QVERIFY(grid.unit > 1);
    // Even with coarse units, the last value must reach the exact bottom: 192000 - 500 = 191500.
    QCOMPARE(grid.slideTop(grid.maximum), -(2000 * 96 - 500));
    QCOMPARE(grid.slideTop(0), 0);
    // One scroll value must move the slide by less than 20 pixels.
    QVERIFY(grid.slideTop(1) > -20);
}

void tst_ThumbsPresenter::newFormatsDrawn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "captura.png" << QByteArray("PNG");
    QTest::newRow("webp") << "foto.webp" << QByteArray("WEBP");
    QTest::newRow("tif") << "escaneo.TIF" << QByteArray("TIFF");
    QTest::newRow("tiff") << "plano.tiff" << QByteArray("TIFF");
}

// Next to a plain JPEG, a picture in each format is drawn. Its orange centre must match within 5
// per channel to allow for lossy formats.
void tst_ThumbsPresenter::newFormatsDrawn()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString folder = makeFolder(QStringLiteral("formatos"));
    saveImage(folder + "/a.jpg", QSize(40, 30), "JPEG", Qt::blue);
    saveImage(folder + u'/' + name, QSize(320, 200), format.constData(), QColor(250, 120, 0));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);

    m_presenter->selectFolder(true);
    QCOMPARE(m_view.tags, (QStringList{"a.jpg", name}));
    const QColor centre = m_view.pictures.at(1).pixelColor(32, 32);
    QVERIFY2(qAbs(centre.red() - 250) < 6 && qAbs(centre.green() - 120) < 6 && centre.blue() < 6,
             qPrintable(centre.name()));
}

// The detailed JPEG gives the cached thumbnail real content to compare against, and the folder
// name holds a space, which has to be escaped in a URI.
void tst_ThumbsPresenter::secondScanComesFromCache()
{
    const QString folder = makeFolder(QStringLiteral("Mis fotos"));
    QImage detailed(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 900; ++x)
            detailed.setPixel(x, y, qRgb(x % 256, (x * y) % 256, (y * 3) % 256));
    }
    QVERIFY(detailed.save(folder + "/playa.jpg", "JPEG", 90));
    saveImage(folder + "/plano.png", QSize(200, 300), "PNG", Qt::darkGreen);
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);
    const QList<QImage> decoded = m_view.pictures;
    QCOMPARE(decoded.size(), 2);
    // The cache files may be written after the scan returns, so QTRY polls until both exist.
    QTRY_COMPARE(QDir(cacheFolder("normal")).entryList(QDir::Files).size(), 2);

    // The file's bytes are gone, its size and time are as before: only the
    // cache can still give its picture.
    const QString photo = folder + "/playa.jpg";
    const QDateTime modified = QFileInfo(photo).lastModified();
    const qint64 size = QFileInfo(photo).size();
    // Overwriting with the same number of bytes keeps the size the same, and the next step
    // restores the old modification time.
    writeBytes(photo, QByteArray(size, 'x'));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    QVERIFY(m_presenter->loadThumbnails());
    QCOMPARE(m_view.tags, (QStringList{"plano.png", "playa.jpg"}));
    // The pictures can only be equal if they came from the cache, since the file no longer
    // decodes.
    QCOMPARE(m_view.pictures, decoded);
}

void tst_ThumbsPresenter::changedPictureIsDecodedAgain()
{
    const QString folder = makeFolder(QStringLiteral("cambia"));
    const QString photo = folder + "/foto.jpg";
    saveImage(photo, QSize(640, 480), "JPEG", Qt::red);
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);
    // The cache entry name is built from the file's URI, the same way the presenter builds it.
    const QString entry = cacheFolder("normal") + u'/' + ThumbnailCache::fileNameOf(ThumbnailCache::uriOf(photo));
    QTRY_VERIFY(QFileInfo::exists(entry));
    // Pixel (64, 48) is read as the centre of the cached picture and must be red.
    QVERIFY(QImage(entry).pixelColor(64, 48).red() > 240);

    saveImage(photo, QSize(640, 480), "JPEG", Qt::blue);
    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A time 5 seconds ahead makes sure the new modification time differs from the cached one,
    // even where the file system records times coarsely.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();

    QVERIFY(m_presenter->loadThumbnails());
    const QColor centre = m_view.pictures.at(0).pixelColor(32, 32);
    QVERIFY2(centre.blue() > 240 && centre.red() < 10, qPrintable(centre.name()));
    // The stale entry is replaced by one of the picture as it is now.
    QTRY_VERIFY(QImage(entry).pixelColor(64, 48).blue() > 240);
}

// A file that fails to decode must leave a marker under thumbnails/fail, in a subfolder whose name
// contains the prefix checked below, under the name a normal entry would have. No normal entry may
// be written for it.
void tst_ThumbsPresenter::failedDecodeIsNotRetried()
{
    const QString folder = makeFolder(QStringLiteral("rotas"));
    const QString broken = folder + "/rota.jpg";
    writeBytes(broken, "\xFF\xD8\xFF not really");
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    m_presenter->selectFolder(true);
    QCOMPARE(m_view.countTexts.last(), QStringLiteral("          Imágenes: 0"));

    const QString name = ThumbnailCache::fileNameOf(ThumbnailCache::uriOf(broken));
    QTRY_COMPARE(QDir(cacheFolder("fail")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    const QString failFolder =
        cacheFolder("fail") + u'/' + QDir(cacheFolder("fail")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
    QVERIFY2(failFolder.contains("/fail/tarvelin-"), qPrintable(failFolder));
    QTRY_VERIFY(QFileInfo::exists(failFolder + u'/' + name));
    QVERIFY(!QFileInfo::exists(cacheFolder("normal") + u'/' + name));
}

// stop is called on the twelfth yield and the hook is not re-armed after that. The stopped scan
// must not call finishScan, and destroying the presenter right afterwards must not leave
// half-written files.
void tst_ThumbsPresenter::closingMidScanLeavesNoPartialFile()
{
    const QString folder = makeFolder(QStringLiteral("muchas"));
    for (int i = 0; i < 40; ++i)
        saveImage(folder + QStringLiteral("/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QSize(400, 300), "JPEG",
                  QColor::fromHsv(i * 9, 200, 200));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);
    int yields = 0;
    std::function<void()> closeLater;
    closeLater = [&] {
        if (++yields == 12)
            m_presenter->stop();
        else
            m_view.onYield = closeLater;
    };
    m_view.onYield = closeLater;
    m_presenter->selectFolder(true);
    QCOMPARE(m_view.finished, 0);
    m_presenter.reset();

    // Whatever was written is whole, and nothing else is left behind.
    const QDir normal(cacheFolder("normal"));
    // Hidden files are listed too, so a leftover temporary file would fail the name check below.
    const QStringList written = normal.entryList(QDir::Files | QDir::Hidden);
    QVERIFY(written.size() < 40);
    for (const QString &name : written) {
        // A whole entry is a 36-character name ending in .png that loads as an image.
        QVERIFY2(name.endsWith(".png") && name.size() == 36, qPrintable(name));
        QVERIFY2(!QImage(normal.filePath(name)).isNull(), qPrintable(name));
    }
}

QTEST_MAIN(tst_ThumbsPresenter)
#include "tst_thumbspresenter.moc"
