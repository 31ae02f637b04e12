/*
 * Checks that WMF and EMF files become framed 64 x 64 thumbnails through ThumbnailMaker's metafile
 * decoder, and that damaged metafiles yield none. It also checks that the photo explorer, opened
 * from the main window, shows only the readable ones. The members live as long as the test object,
 * so the shell handed to ShellOpen in initTestCase stays valid. The explorer test points the
 * settings file into a temporary folder before building the window and clears that path
 * afterwards.
 */
#include "app/frmMain.h"
#include "photos/ThumbnailGeometry.h"
#include "photos/ThumbnailMaker.h"
#include "photos/basThumbs.h"
#include "photos/frmThumbs.h"
#include "platform/ProgramEnd.h"
#include "platform/ShellOpen.h"
#include "support/MarkedArea.h"
#include "support/Recorders.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Thumbnails of metafiles. The fixtures are a small logo (blue box, yellow
// disc on the left, red triangle on the right) that LibreOffice Draw saved
// as WMF and as EMF; it is 114 x 54 pixels at its own size.
namespace {

const QColor Back(212, 208, 200);
const QColor Fore(0, 0, 0);
// The colour of the logo's disc; sampled pixels must match it within 24 per channel.
const QColor Yellow(0xf2, 0xc2, 0x00);

QString fixturePath(const QString &name)
{
    return QStringLiteral(TARVELIN_TEST_DATA "/metafile/") + name;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here marks the test failed and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_MetafileThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thumbnailOfMetafile_data();
    void thumbnailOfMetafile();
    void unreadableMetafileIsSkipped_data();
    void unreadableMetafileIsSkipped();
    void explorerShowsMetafiles();

private:
    TestSupport::ScopedConfigHome m_config;
    TestSupport::RecordingShell m_shell;
};

void tst_MetafileThumbnails::initTestCase()
{
    // Before any test runs, the program-end handler is replaced with one that does nothing, and
    // ShellOpen is given the recording shell.
    ProgramEnd::setHandler([] {});
    ShellOpen::setInstance(&m_shell);
}

void tst_MetafileThumbnails::thumbnailOfMetafile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wmf") << QStringLiteral("logo.wmf");
    QTest::newRow("emf") << QStringLiteral("logo.emf");
}

void tst_MetafileThumbnails::thumbnailOfMetafile()
{
    QFETCH(QString, name);
    const ThumbnailMaker maker(Back, Fore);
    ThumbnailMaker::Decoder used = ThumbnailMaker::Decoder::None;
    const std::optional<QImage> thumbnail = maker.fromFile(fixturePath(name), false, &used);
    QVERIFY(thumbnail.has_value());
    QCOMPARE(used, ThumbnailMaker::Decoder::Metafile);
    QCOMPARE(thumbnail->size(), QSize(64, 64));
    // 114 x 54 scaled by 62/114: 62 x 29, centred.
    const QRect place(1, 17, 62, 29);
    QCOMPARE(ThumbnailGeometry::imageRect(QSize(114, 54)), place);
    // markedArea is one pixel larger on each side because the frame surrounds the picture.
    QCOMPARE(TestSupport::markedArea(*thumbnail, Back), place.adjusted(-1, -1, 1, 1));
    // A quarter of the way across, at (16, 31), lies inside the yellow disc on the logo's left.
    const QColor disc = thumbnail->pixelColor(place.left() + place.width() / 4, place.center().y());
    QVERIFY2(near(disc, Yellow), qPrintable(disc.name()));
}

void tst_MetafileThumbnails::unreadableMetafileIsSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QFile emf(fixturePath("logo.emf"));
    QVERIFY(emf.open(QIODevice::ReadOnly));
    // Every row is written under the same .wmf name, EMF bytes included; the EMF row keeps only
    // its first 108 bytes.
    QTest::newRow("wmf header then noise") << QByteArray::fromHex("010009000003ffff00000000") + QByteArray(200, '\x44');
    QTest::newRow("emf cut after its header") << emf.read(108);
    QTest::newRow("empty") << QByteArray();
}

void tst_MetafileThumbnails::unreadableMetafileIsSkipped()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("roto.wmf"));
    writeFile(path, bytes);
    const ThumbnailMaker maker(Back, Fore);
    QVERIFY(!maker.fromFile(path, false).has_value());
}

// The user opens the photo explorer on a folder that holds a WMF, an EMF and
// a broken WMF: the two pictures get their thumbnails, the broken one none.
void tst_MetafileThumbnails::explorerShowsMetafiles()
{
    QTemporaryDir home;
    // Settings go to a file in the temporary folder, and the picture folder is stored as the last
    // path, which the explorer is then expected to scan.
    basThumbs::IniFilePath() = home.filePath(QStringLiteral("tarvelin.ini"));
    const QString folder = home.filePath(QStringLiteral("Dibujos"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(fixturePath("logo.wmf"), folder + QStringLiteral("/logo.wmf")));
    QVERIFY(QFile::copy(fixturePath("logo.emf"), folder + QStringLiteral("/logo.emf")));
    // The broken file is named like a picture but holds only a header and noise.
    writeFile(folder + QStringLiteral("/roto.wmf"),
              QByteArray::fromHex("010009000003ffff00000000") + QByteArray(99, '\x44'));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), folder);

    QPointer<frmMain> main = new frmMain;
    main->resize(1000, 750);
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    main->findChild<QAction *>(QStringLiteral("mnuExtraThumbs"))->trigger();
    auto *form = main->findChild<frmThumbs *>(QStringLiteral("frmThumbs"));
    QVERIFY(form);
    QSignalSpy finished(form, &frmThumbs::scanFinished);
    // Waits up to 20 seconds for the explorer to report the end of its scan.
    QVERIFY(finished.wait(20000));

    QCOMPARE(form->thumbnailCount(), 2);
    // Buttons are expected in name order, logo.emf before logo.wmf, each tagged with its file
    // name.
    const QStringList names{QStringLiteral("logo.emf"), QStringLiteral("logo.wmf")};
    for (int i = 0; i < names.size(); ++i) {
        auto *thumb = form->findChild<QToolButton *>(QStringLiteral("optThumb(%1)").arg(i));
        QVERIFY(thumb);
        QCOMPARE(thumb->property("Tag").toString(), names.at(i));
        const QImage icon = thumb->icon().pixmap(QSize(64, 64)).toImage();
        // The same point as the disc check in thumbnailOfMetafile: (16, 31) of the 64 x 64 icon.
        const QColor disc = icon.pixelColor(16, 31);
        QVERIFY2(near(disc, Yellow), qPrintable(names.at(i) + u' ' + disc.name()));
    }
    // No third button means the broken WMF got none.
    QVERIFY(!form->findChild<QToolButton *>(QStringLiteral("optThumb(2)")));
    QVERIFY(main->grab().save(QStringLiteral("/tmp/tarvelin-metafile-thumbnails.png")));

    main->close();
    delete main;
    // Deleting the window can leave deferred deletions queued; flushing them finishes the
    // teardown, and clearing the settings path stops later tests from using the removed folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    basThumbs::IniFilePath().clear();
}

QTEST_MAIN(tst_MetafileThumbnails)
#include "tst_metafilethumbnails.moc"
