#include "photos/HostilePictures.h"
#include "photos/basThumbs.h"
#include "photos/frmThumbs.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace HostilePictures;

namespace {

// Measures the longest time between the ticks of a 10 ms timer: how long the
// window went without answering its events.
class EventGapMeter
{
public:
    EventGapMeter()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace

class tst_HostileScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scanPassesHostileFilesAndStaysResponsive();

private:
    void addGood(const QString &name, const QByteArray &bytes);
    void addHostile(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QStringList m_good;
};

void tst_HostileScan::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
    basThumbs::IniFilePath() = m_dir->filePath(QStringLiteral("tarvelin.ini"));
    m_folder = m_dir->filePath(QStringLiteral("Fotos"));
    QVERIFY(QDir().mkpath(m_folder));
    basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), m_folder);
    m_good.clear();
}

void tst_HostileScan::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    basThumbs::IniFilePath().clear();
    m_dir.reset();
}

void tst_HostileScan::addGood(const QString &name, const QByteArray &bytes)
{
    QVERIFY(writeFile(m_folder + u'/' + name, bytes));
    m_good << name;
}

void tst_HostileScan::addHostile(const QString &name, const QByteArray &bytes)
{
    QVERIFY(writeFile(m_folder + u'/' + name, bytes));
}

void tst_HostileScan::scanPassesHostileFilesAndStaysResponsive()
{
    // Names sort in the order given: good and hostile entries alternate.
    addGood(QStringLiteral("a01.jpg"), jpeg({800, 600}, false));
    addHostile(QStringLiteral("a02.jpg"), jpegClaiming({8192, 8192}, true));
    addGood(QStringLiteral("a03.jpg"), jpeg({640, 480}, true));
    addHostile(QStringLiteral("a04.jpg"), jpegClaiming({8192, 8192}, false));
    // Large but sound pictures that take a while to decode whole: the window
    // must go on answering while they do.
    addGood(QStringLiteral("a05.bmp"), encoded(scene({4400, 4400}), "png"));
    addHostile(QStringLiteral("a06.jpg"), progressiveCutInFirstScan({1600, 1200}));
    addGood(QStringLiteral("a07.bmp"), encoded(scene({4400, 4400}), "png"));
    addHostile(QStringLiteral("a08.bmp"), pngClaiming({30000, 30000}));
    addGood(QStringLiteral("a09.jpg"), jpeg({300, 200}, false));
    addHostile(QStringLiteral("a10.gif"), pngClaiming({8000, 8000}));
    QVERIFY(makeSpecial(m_folder + QStringLiteral("/a11.jpg"), Special::Fifo));
    QVERIFY(makeSpecial(m_folder + QStringLiteral("/a12.jpg"), Special::LinkToZero));
    QVERIFY(makeSpecial(m_folder + QStringLiteral("/a13.jpg"), Special::Folder));
    QVERIFY(makeSpecial(m_folder + QStringLiteral("/a14.jpg"), Special::Sparse, 3LL * 1024 * 1024 * 1024));
    addGood(QStringLiteral("a15.bmp"), encoded(scene({120, 90}), "bmp"));

    frmThumbs form;
    form.presenter().setDecoderThreads(2);
    form.resize(640, 520);
    QSignalSpy finished(&form, &frmThumbs::scanFinished);
    EventGapMeter meter;
    form.show();
    form.activateWindow();
    QVERIFY(finished.wait(60000));
    // A scan the user starts with the toolbar button behaves the same.
    form.toolbarButton(QStringLiteral("Refresh"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);

    QStringList shown;
    for (int i = 0; i < form.thumbnailCount(); ++i)
        shown << form.thumbnail(i)->property("Tag").toString();
    QCOMPARE(shown, m_good);
    for (int i = 0; i < form.thumbnailCount(); ++i)
        QVERIFY(!form.thumbnail(i)->icon().isNull());
    qInfo("longest time without events during the scans: %lld ms", meter.longestMs());
    QVERIFY2(meter.longestMs() < 250, qPrintable(QString::number(meter.longestMs())));
}

QTEST_MAIN(tst_HostileScan)
#include "tst_hostilescan.moc"
