/*
 * Tests the pieces that turn a file into a 64 x 64 framed button and its caption.
 * ThumbnailGeometry places a scaled picture inside a 62-pixel room using a single-precision
 * factor, and ThumbnailMaker::render draws the frame around it. AreaAverage reduces an image by
 * weighting the source area each pixel covers, and loadsAsIcon picks the icon path by file name.
 * fromFile chooses a decoder by content and refuses huge, truncated, hostile or special files, and
 * CaptionRule cuts long names with an ellipsis.
 */
#include "photos/AreaAverage.h"
#include "photos/CaptionRule.h"
#include "photos/ThumbnailGeometry.h"
#include "photos/ThumbnailMaker.h"
#include "photos/HostilePictures.h"
#include "support/MarkedArea.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QColor Back(212, 208, 200);
const QColor Fore(0, 0, 0);

QImage solid(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class tst_Thumbnails : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void factorIsSinglePrecision();
    void renderFramesThePicture_data();
    void renderFramesThePicture();
    void areaAverage_data();
    void areaAverage();
    void areaAverageWeighsPartialPixels();
    void areaAverageKeepsTransparency();
    void iconNames_data();
    void iconNames();
    void loadsFiles_data();
    void loadsFiles();
    void refusesHugeDimensions();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void captionRule_data();
    void captionRule();
    void captionWithFontMetrics();
};

void tst_Thumbnails::geometry_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    // The longer side scales to 62 and the other by the same factor, rounded, then the result is
    // centred in 64 with any odd pixel on the right or bottom: 640 x 480 gives 46 high at top (64
    // - 46) / 2 = 9.
    QTest::newRow("640x480") << QSize(640, 480) << QRect(1, 9, 62, 46);
    QTest::newRow("480x640") << QSize(480, 640) << QRect(9, 1, 46, 62);
    // 600 x 62/800 and 480 x 62/640 are both 46.5 in decimal; the 32-bit factor lands above for
    // 800 and below for 640, so one gives 47 and the other 46.
    QTest::newRow("800x600 rounds up") << QSize(800, 600) << QRect(1, 8, 62, 47);
    QTest::newRow("100x75") << QSize(100, 75) << QRect(1, 8, 62, 47);
    // 768 x 62/1024 is exactly 46.5 in binary too, and this row expects 46.
    QTest::newRow("1024x768") << QSize(1024, 768) << QRect(1, 9, 62, 46);
    // 100 x 62/300 is about 20.7, so 21 high, with top (64 - 21) / 2 = 21.
    QTest::newRow("300x100") << QSize(300, 100) << QRect(1, 21, 62, 21);
    QTest::newRow("63x10") << QSize(63, 10) << QRect(1, 27, 62, 10);
    QTest::newRow("62x62 unscaled") << QSize(62, 62) << QRect(1, 1, 62, 62);
    // Pictures that fit within 62 are not enlarged, only centred, so 32 x 32 sits at (16, 16).
    QTest::newRow("32x32 centred") << QSize(32, 32) << QRect(16, 16, 32, 32);
    QTest::newRow("square above room") << QSize(63, 63) << QRect(1, 1, 62, 62);
    // 31 x 5 leaves 33 and 59 spare pixels; 16 go left and 29 go on top, and the odd one goes
    // right and bottom.
    QTest::newRow("odd remainder right and bottom") << QSize(31, 5) << QRect(16, 29, 31, 5);
    QTest::newRow("one pixel") << QSize(1, 1) << QRect(31, 31, 1, 1);
    // A width that rounds to zero still yields a rectangle, 0 wide at x = 32.
    QTest::newRow("tall sliver") << QSize(10, 6000) << QRect(32, 1, 0, 62);
}

void tst_Thumbnails::geometry()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    QCOMPARE(ThumbnailGeometry::imageRect(picture), expected);
}

void tst_Thumbnails::factorIsSinglePrecision()
{
    // 62/800 held in 32 bits lies above 0.0775, 62/640 below 0.096875: that
    // decides 46.5 and 46.5 differently.
    QVERIFY(double(ThumbnailGeometry::factor(QSize(800, 600))) > 0.0775);
    QVERIFY(double(ThumbnailGeometry::factor(QSize(640, 480))) < 0.096875);
    // A picture already smaller than the room keeps factor 1.
    QCOMPARE(ThumbnailGeometry::factor(QSize(20, 20)), 1.0f);
}

void tst_Thumbnails::renderFramesThePicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("landscape") << QSize(640, 480);
    QTest::newRow("portrait") << QSize(480, 640);
    QTest::newRow("small") << QSize(32, 32);
    QTest::newRow("wide") << QSize(300, 100);
}

void tst_Thumbnails::renderFramesThePicture()
{
    QFETCH(QSize, picture);
    const QColor red(255, 0, 0);
    const ThumbnailMaker maker(Back, Fore);
    // render takes the decoded image and the picture's size, and that size decides the placement.
    const QImage box = maker.render(solid(picture, red), picture);
    QCOMPARE(box.size(), QSize(64, 64));

    const QRect place = ThumbnailGeometry::imageRect(picture);
    const QRect frame = place.adjusted(-1, -1, 1, 1);
    // Nothing outside the frame differs from Back, and the frame lies one pixel outside the place
    // on every side.
    QCOMPARE(TestSupport::markedArea(box, Back), frame);
    for (int x = frame.left(); x <= frame.right(); ++x) {
        QCOMPARE(box.pixelColor(x, frame.top()), Fore);
        QCOMPARE(box.pixelColor(x, frame.bottom()), Fore);
    }
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        QCOMPARE(box.pixelColor(frame.left(), y), Fore);
        QCOMPARE(box.pixelColor(frame.right(), y), Fore);
    }
    QCOMPARE(box.pixelColor(place.topLeft()), red);
    QCOMPARE(box.pixelColor(place.bottomRight()), red);
}

void tst_Thumbnails::areaAverage_data()
{
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("expectedGrey");
    // Alternating black and white columns average to mid grey when reduced,
    // where a point sampler would give all black or all white.
    QTest::newRow("half") << QSize(50, 50) << 128;
    // At 25 wide each target pixel covers four columns, two black and two white; at 1 x 1 the
    // single pixel covers them all.
    QTest::newRow("quarter") << QSize(25, 40) << 128;
    QTest::newRow("to one pixel") << QSize(1, 1) << 128;
}

void tst_Thumbnails::areaAverage()
{
    QFETCH(QSize, target);
    QFETCH(int, expectedGrey);
    QImage stripes(100, 100, QImage::Format_RGB32);
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 100; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    const QImage result = AreaAverage::scaled(stripes, target);
    QCOMPARE(result.size(), target);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QColor c = result.pixelColor(x, y);
            QVERIFY2(qAbs(c.red() - expectedGrey) <= 5 && c.red() == c.green() && c.green() == c.blue(),
                     qPrintable(QStringLiteral("(%1,%2) = %3").arg(x).arg(y).arg(c.red())));
        }
    }
}

void tst_Thumbnails::areaAverageWeighsPartialPixels()
{
    // Three source pixels into two: each target covers one and a half.
    QImage row(3, 1, QImage::Format_RGB32);
    row.setPixel(0, 0, qRgb(0, 0, 0));
    row.setPixel(1, 0, qRgb(90, 90, 90));
    row.setPixel(2, 0, qRgb(180, 180, 180));
    // Target 0 takes pixel 0 whole and half of pixel 1: (0 + 45) / 1.5 = 30. Target 1 takes the
    // other half and pixel 2: (45 + 180) / 1.5 = 150.
    const QImage result = AreaAverage::scaled(row, QSize(2, 1));
    QCOMPARE(qRed(result.pixel(0, 0)), 30);
    QCOMPARE(qRed(result.pixel(1, 0)), 150);
}

void tst_Thumbnails::areaAverageKeepsTransparency()
{
    QImage half(4, 2, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y) {
        half.setPixel(0, y, qRgba(0, 0, 255, 255));
        half.setPixel(1, y, qRgba(0, 0, 255, 255));
    }
    // Each target pixel covers a 2 x 2 block: the left block is opaque blue and stays exactly
    // blue, and the right block is transparent and stays so.
    const QImage result = AreaAverage::scaled(half, QSize(2, 1));
    QCOMPARE(QColor::fromRgba(result.pixel(0, 0)), QColor(0, 0, 255, 255));
    QCOMPARE(qAlpha(result.pixel(1, 0)), 0);
}

void tst_Thumbnails::iconNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("icon");
    QTest::newRow("icon") << "app.ico" << true;
    QTest::newRow("cursor upper case") << "ARROW.CUR" << true;
    // The rows match a dot followed by ico or cur anywhere in the name, in upper or lower case;
    // icons.bmp has no dot before ico.
    QTest::newRow("inside the name") << "holiday.icons.bmp" << true;
    QTest::newRow("cursor inside") << "map.cursor.gif" << true;
    QTest::newRow("photo") << "IMG_0001.JPG" << false;
    QTest::newRow("no dot") << "icons.bmp" << false;
}

void tst_Thumbnails::iconNames()
{
    QFETCH(QString, name);
    QFETCH(bool, icon);
    QCOMPARE(ThumbnailMaker::loadsAsIcon(name), icon);
}

void tst_Thumbnails::loadsFiles_data()
{
    using Decoder = ThumbnailMaker::Decoder;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("asIcon");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<Decoder>("decoder");
    QTest::newRow("jpeg reduced decode") << "a.jpg" << QByteArray("JPEG") << QSize(640, 480) << false
                                         << QRect(1, 9, 62, 46) << Decoder::ScaledJpeg;
    QTest::newRow("large jpeg") << "big.jpg" << QByteArray("JPEG") << QSize(2000, 1500) << false << QRect(1, 9, 62, 46)
                                << Decoder::ScaledJpeg;
    QTest::newRow("jpeg at half") << "half.jpg" << QByteArray("JPEG") << QSize(160, 120) << false << QRect(1, 9, 62, 46)
                                  << Decoder::ScaledJpeg;
    // Decoders follow the contents, not the extension: JPEG bytes in photo.bmp take the scaled
    // JPEG path, and PNG bytes in p.jpg take the image reader.
    QTest::newRow("jpeg named bmp") << "photo.bmp" << QByteArray("JPEG") << QSize(640, 480) << false
                                    << QRect(1, 9, 62, 46) << Decoder::ScaledJpeg;
    QTest::newRow("bmp") << "b.bmp" << QByteArray("BMP") << QSize(300, 100) << false << QRect(1, 21, 62, 21)
                         << Decoder::ImageReader;
    QTest::newRow("png named jpg") << "p.jpg" << QByteArray("PNG") << QSize(300, 100) << false << QRect(1, 21, 62, 21)
                                   << Decoder::ImageReader;
    // In both icon rows the picture is drawn 32 x 32 at (16, 16), whether the source is 16 x 16 or
    // 200 x 100.
    QTest::newRow("icon at 32") << "c.ico" << QByteArray("ICO") << QSize(16, 16) << true << QRect(16, 16, 32, 32)
                                << Decoder::Icon;
    QTest::newRow("bmp by the icon way") << "holiday.icons.bmp" << QByteArray("BMP") << QSize(200, 100) << true
                                         << QRect(16, 16, 32, 32) << Decoder::Icon;
}

void tst_Thumbnails::loadsFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, asIcon);
    QFETCH(QRect, place);
    QFETCH(ThumbnailMaker::Decoder, decoder);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(solid(size, QColor(0, 128, 255)).save(path, format.constData()));

    const ThumbnailMaker maker(Back, Fore);
    ThumbnailMaker::Decoder used = ThumbnailMaker::Decoder::None;
    const std::optional<QImage> thumbnail = maker.fromFile(path, asIcon, &used);
    QVERIFY(thumbnail.has_value());
    QCOMPARE(used, decoder);
    QCOMPARE(TestSupport::markedArea(*thumbnail, Back), place.adjusted(-1, -1, 1, 1));
    // The centre of the place must show the saved colour within 6 per channel, room for JPEG loss.
    const QColor centre = thumbnail->pixelColor(place.center());
    QVERIFY2(qAbs(centre.red() - 0) <= 6 && qAbs(centre.green() - 128) <= 6 && qAbs(centre.blue() - 255) <= 6,
             qPrintable(centre.name()));
}

void tst_Thumbnails::refusesHugeDimensions()
{
    QTemporaryDir dir;
    const ThumbnailMaker maker(Back, Fore);
    // A BMP header that claims 60000 x 60000 pixels and holds almost nothing.
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + 16) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(60000) << qint32(60000) << quint16(1) << quint16(24) << quint32(0) << quint32(16)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    out.writeRawData("0123456789abcdef", 16);
    QFile huge(dir.filePath("huge.bmp"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write(bmp);
    huge.close();
    QVERIFY(!maker.fromFile(huge.fileName(), false).has_value());

    QFile truncated(dir.filePath("cut.jpg"));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(solid(QSize(200, 200), Qt::green).save(&buffer, "JPEG"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    // Only the first 20 bytes of a valid JPEG are kept, so the file starts like a JPEG but ends
    // early.
    truncated.write(jpeg.left(20));
    truncated.close();
    QVERIFY(!maker.fromFile(truncated.fileName(), false).has_value());

    QFile text(dir.filePath("notes.gif"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is not a picture at all\n");
    text.close();
    // Text under a .gif name and a path that does not exist both give no thumbnail.
    QVERIFY(!maker.fromFile(text.fileName(), false).has_value());
    QVERIFY(!maker.fromFile(dir.filePath("missing.bmp"), false).has_value());
}

void tst_Thumbnails::refusesHostileFiles_data()
{
    using namespace HostilePictures;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("special");
    const int none = -1;
    // Files that claim more pixels than the decode budget allows, progressive JPEGs cut inside
    // their first scan, and PNGs under other extensions must all be refused.
    QTest::newRow("baseline jpeg claiming 8192 x 8192") << "bomb.jpg" << jpegClaiming({8192, 8192}, false) << none;
    QTest::newRow("progressive jpeg claiming 8192 x 8192") << "pbomb.jpg" << jpegClaiming({8192, 8192}, true) << none;
    QTest::newRow("jpeg claiming 60000 x 60000") << "wide.jpg" << jpegClaiming({60000, 60000}, false) << none;
    QTest::newRow("progressive ends in first scan") << "cut.jpg" << progressiveCutInFirstScan({1200, 900}) << none;
    QTest::newRow("small progressive ends in first scan")
        << "smallcut.jpg" << progressiveCutInFirstScan({200, 150}) << none;
    QTest::newRow("png claiming 30000 x 30000") << "huge.bmp" << pngClaiming({30000, 30000}) << none;
    QTest::newRow("png over the decode budget") << "big.gif" << pngClaiming({8000, 8000}) << none;
    // Special rows carry no bytes; makeSpecial builds the file, with a size one byte over
    // MaxDecodeBytes for the sparse one.
    QTest::newRow("fifo") << "x.jpg" << QByteArray() << int(Special::Fifo);
    QTest::newRow("link to /dev/zero") << "z.jpg" << QByteArray() << int(Special::LinkToZero);
    QTest::newRow("folder") << "d.jpg" << QByteArray() << int(Special::Folder);
    QTest::newRow("sparse file over the budget") << "s.jpg" << QByteArray() << int(Special::Sparse);
}

void tst_Thumbnails::refusesHostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, special);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (special < 0)
        QVERIFY(HostilePictures::writeFile(path, bytes));
    else
        QVERIFY(
            HostilePictures::makeSpecial(path, HostilePictures::Special(special), ThumbnailMaker::MaxDecodeBytes + 1));
    const ThumbnailMaker maker(Back, Fore);
    for (bool asIcon : {false, true}) {
        // used starts at a real decoder so the check shows that a refusal resets it to None, on
        // both the picture and the icon path.
        ThumbnailMaker::Decoder used = ThumbnailMaker::Decoder::ScaledJpeg;
        QVERIFY(!maker.fromFile(path, asIcon, &used).has_value());
        QCOMPARE(used, ThumbnailMaker::Decoder::None);
    }
}

void tst_Thumbnails::captionRule_data()
{
    // Every character is 5 pixels wide, "..." therefore 15: with 80-pixel
    // buttons 13 characters (65 pixels) fit whole.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("short") << "a.jpg"
                           << "a.jpg";
    QTest::newRow("exactly 65 pixels") << "abcdefghi.jpg"
                                       << "abcdefghi.jpg";
    // 14 characters are 70 pixels, over 65, so the name is cut: 10 characters (50) plus the
    // ellipsis (15) make exactly 65.
    QTest::newRow("one too wide") << "abcdefghij.jpg"
                                  << "abcdefghij...";
    // The long name is cut to the same 10 characters.
    QTest::newRow("long") << "IMG_20240101_123456.jpg"
                          << "IMG_202401...";
    // An empty name stays empty.
    QTest::newRow("empty") << ""
                           << "";
}

void tst_Thumbnails::captionRule()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // The overload taking a width function lets the rule be checked without any font.
    const auto width = [](const QString &text) { return 5.0 * text.size(); };
    QCOMPARE(CaptionRule::fit(name, 80, width), caption);
}

void tst_Thumbnails::captionWithFontMetrics()
{
    // Every check uses these same metrics, so the test holds whichever font the system supplies
    // for the name.
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    // Grow a name until it is as wide as the room or just wider.
    QString name;
    while (metrics.horizontalAdvance(name + u'x') <= 65)
        name += u'x';
    // A name as wide as the room or narrower, even the empty one, comes back whole.
    QVERIFY(metrics.horizontalAdvance(name) <= 65);
    QCOMPARE(CaptionRule::fit(name, 80, metrics), name);

    const QString longer = name + QStringLiteral("yyyy");
    const QString caption = CaptionRule::fit(longer, 80, metrics);
    QVERIFY(caption.endsWith(QLatin1String("...")));
    // The kept part is a prefix that fits beside the ellipsis while one more character would not,
    // so the cut keeps as much as fits.
    const QString kept = caption.chopped(3);
    QVERIFY(longer.startsWith(kept));
    QVERIFY(metrics.horizontalAdvance(kept) <= 65 - metrics.horizontalAdvance(QStringLiteral("...")));
    QVERIFY(metrics.horizontalAdvance(longer.left(kept.size() + 1))
            > 65 - metrics.horizontalAdvance(QStringLiteral("...")));
}

QTEST_MAIN(tst_Thumbnails)
#include "tst_thumbnails.moc"
