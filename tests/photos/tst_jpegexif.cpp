/*
 * Checks that pictures are shown upright according to their EXIF orientation. JpegExif::upright
 * and uprightSize turn a tiny image for each orientation value, and JpegExif::read takes the
 * orientation and embedded thumbnail out of raw bytes. ThumbnailMaker builds framed 64 x 64
 * buttons from fixture files and reports which decoder it used, and ThumbnailSource keeps a
 * thumbnail upright through a write to its cache and a read back. Colours are compared with a
 * tolerance, since decoding and scaling blur them.
 */
#include "photos/JpegExif.h"
#include "photos/ThumbnailCache.h"
#include "photos/ThumbnailMaker.h"
#include "photos/ThumbnailSource.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The pictures in tests/data/photos are 400 x 300 (one 600 x 400), stored red
// above green, with embedded thumbnails blue above yellow. "turned" ones carry
// orientation 6: the camera was held upright, so red shows on the right.
namespace {

// Back fills the button around the picture and Fore draws its frame; the frame checks below expect
// Fore exactly.
const QColor Back(212, 208, 200);
const QColor Fore(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 192, 0);
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);

QString picture(const char *name)
{
    return QStringLiteral(TARVELIN_TEST_DATA "/photos/") + QLatin1String(name);
}

// An unreadable file gives an empty array, so a missing fixture behaves like the empty-input case.
QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool near(const QColor &seen, const QColor &wanted)
{
    // Each channel may differ by up to 40, room for JPEG compression and the averaging of scaled
    // pixels.
    constexpr int Tolerance = 40;
    return qAbs(seen.red() - wanted.red()) <= Tolerance && qAbs(seen.green() - wanted.green()) <= Tolerance
           && qAbs(seen.blue() - wanted.blue()) <= Tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("RGB(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

} // namespace

class tst_JpegExif : public QObject
{
    Q_OBJECT

private slots:
    void uprightTurnsEveryOrientation_data();
    void uprightTurnsEveryOrientation();
    void readsOrientationAndThumbnail_data();
    void readsOrientationAndThumbnail();
    void thumbnailButtonShowsThePictureUpright_data();
    void thumbnailButtonShowsThePictureUpright();
    void cachedThumbnailStaysUpright();
};

void tst_JpegExif::uprightTurnsEveryOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QPoint>("beside");

    // A 3 x 2 picture as stored; where its top-left pixel and the one right
    // of it land once upright.
    QTest::newRow("1 as stored") << 1 << QSize(3, 2) << QPoint(0, 0) << QPoint(1, 0);
    QTest::newRow("2 mirrored") << 2 << QSize(3, 2) << QPoint(2, 0) << QPoint(1, 0);
    QTest::newRow("3 half turn") << 3 << QSize(3, 2) << QPoint(2, 1) << QPoint(1, 1);
    QTest::newRow("4 upside down mirrored") << 4 << QSize(3, 2) << QPoint(0, 1) << QPoint(1, 1);
    QTest::newRow("5 transposed") << 5 << QSize(2, 3) << QPoint(0, 0) << QPoint(0, 1);
    // Worked for 6: a stored pixel (x, y) lands at (1 - y, x), so (0, 0) goes to (1, 0), (1, 0)
    // goes to (1, 1), and the 3 x 2 picture becomes 2 x 3.
    QTest::newRow("6 quarter clockwise") << 6 << QSize(2, 3) << QPoint(1, 0) << QPoint(1, 1);
    QTest::newRow("7 transversed") << 7 << QSize(2, 3) << QPoint(1, 2) << QPoint(1, 1);
    QTest::newRow("8 quarter anticlockwise") << 8 << QSize(2, 3) << QPoint(0, 2) << QPoint(0, 1);
    // Values outside 1 to 8 leave the picture as stored.
    QTest::newRow("0 out of range") << 0 << QSize(3, 2) << QPoint(0, 0) << QPoint(1, 0);
    QTest::newRow("9 out of range") << 9 << QSize(3, 2) << QPoint(0, 0) << QPoint(1, 0);
}

void tst_JpegExif::uprightTurnsEveryOrientation()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    QFETCH(QPoint, beside);

    // Only two pixels are coloured against white, so each row's expected corner and neighbour pin
    // down both the turn and any mirroring.
    QImage stored(3, 2, QImage::Format_RGB32);
    stored.fill(Qt::white);
    stored.setPixelColor(0, 0, Red);
    stored.setPixelColor(1, 0, Blue);

    const QImage upright = JpegExif::upright(stored, orientation);
    QCOMPARE(upright.size(), size);
    // uprightSize must agree with the size of the turned image.
    QCOMPARE(JpegExif::uprightSize(stored.size(), orientation), size);
    QCOMPARE(upright.pixelColor(corner), Red);
    QCOMPARE(upright.pixelColor(beside), Blue);
}

void tst_JpegExif::readsOrientationAndThumbnail_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("thumbnailSize");

    // A JPEG saved by Qt carries no EXIF block; only its container matters to the row, not its
    // pixels.
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    QImage(40, 30, QImage::Format_RGB32).save(&buffer, "JPEG");

    QTest::newRow("turned, with preview") << bytes(picture("camera-turned.jpg")) << 6 << QSize(160, 120);
    QTest::newRow("upright, with preview") << bytes(picture("camera-upright.jpg")) << 1 << QSize(160, 120);
    QTest::newRow("small preview") << bytes(picture("small-preview-turned.jpg")) << 6 << QSize(40, 30);
    // A null image, as the missing thumbnail gives, is 0 x 0.
    QTest::newRow("no EXIF") << plain << 1 << QSize(0, 0);
    // The explicit length keeps the embedded zero bytes, where a plain C string would end.
    QTest::newRow("not a picture") << QByteArray("Exif\0\0MM\0*garbage", 18) << 1 << QSize(0, 0);
    QTest::newRow("empty") << QByteArray() << 1 << QSize(0, 0);
}

void tst_JpegExif::readsOrientationAndThumbnail()
{
    QFETCH(QByteArray, data);
    QFETCH(int, orientation);
    QFETCH(QSize, thumbnailSize);

    // Missing or unreadable EXIF must still give orientation 1 and an empty thumbnail, as the last
    // three rows require.
    const JpegExif::Info info = JpegExif::read(data);
    QCOMPARE(info.orientation, orientation);
    QCOMPARE(QImage::fromData(info.thumbnail).size(), thumbnailSize);
}

void tst_JpegExif::thumbnailButtonShowsThePictureUpright_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ThumbnailMaker::Decoder>("decoder");
    QTest::addColumn<QRect>("place");
    // The colours in the first and second half of the picture, left and
    // right for a portrait one, top and bottom for a landscape one.
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");

    using Decoder = ThumbnailMaker::Decoder;
    // The 160 x 120 previews are used directly. Turned, the blue stored on top lands on the right,
    // so yellow comes first. 400 x 300 scales by 62/400 to 62 x 46.5, drawn 47 high, so the turned
    // place is 47 x 62 at (8, 1).
    QTest::newRow("preview, turned") << picture("camera-turned.jpg") << Decoder::EmbeddedThumbnail
                                     << QRect(8, 1, 47, 62) << Yellow << Blue;
    QTest::newRow("preview, upright") << picture("camera-upright.jpg") << Decoder::EmbeddedThumbnail
                                      << QRect(1, 8, 62, 47) << Blue << Yellow;
    // A 40 x 30 preview is smaller than the 62-pixel room, so the full picture is decoded instead
    // and its own red and green show, red on the right.
    QTest::newRow("preview smaller than the button, turned")
        << picture("small-preview-turned.jpg") << Decoder::ScaledJpeg << QRect(8, 1, 47, 62) << Green << Red;
    // 62 x 41 fits a 600 x 400 picture, since 400 x 62/600 is about 41.3. The full picture is
    // decoded here, red above green, at top (64 - 41) / 2 = 11.
    QTest::newRow("preview of another shape") << picture("letterboxed-preview.jpg") << Decoder::ScaledJpeg
                                              << QRect(1, 11, 62, 41) << Red << Green;
}

void tst_JpegExif::thumbnailButtonShowsThePictureUpright()
{
    QFETCH(QString, path);
    QFETCH(ThumbnailMaker::Decoder, decoder);
    QFETCH(QRect, place);
    QFETCH(QColor, first);
    QFETCH(QColor, second);

    // Starting from None, the decoder check fails unless fromFile writes which decoder it used.
    ThumbnailMaker::Decoder used = ThumbnailMaker::Decoder::None;
    const std::optional<QImage> thumbnail = ThumbnailMaker(Back, Fore).fromFile(path, false, &used);
    QVERIFY(thumbnail);
    QCOMPARE(used, decoder);

    // The frame lies one pixel outside the picture.
    QCOMPARE(thumbnail->pixelColor(place.left() - 1, place.center().y()), Fore);
    QCOMPARE(thumbnail->pixelColor(place.right() + 1, place.center().y()), Fore);
    QCOMPARE(thumbnail->pixelColor(place.center().x(), place.top() - 1), Fore);
    QCOMPARE(thumbnail->pixelColor(place.center().x(), place.bottom() + 1), Fore);

    const bool portrait = place.height() > place.width();
    // Samples the middle of each half: for place (8, 1, 47, 62) the points are (19, 31) and (43,
    // 31).
    const QPoint firstHalf = portrait ? QPoint(place.left() + place.width() / 4, place.center().y())
                                      : QPoint(place.center().x(), place.top() + place.height() / 4);
    const QPoint secondHalf = portrait ? QPoint(place.right() - place.width() / 4, place.center().y())
                                       : QPoint(place.center().x(), place.bottom() - place.height() / 4);
    QVERIFY2(near(thumbnail->pixelColor(firstHalf), first), qPrintable(describe(thumbnail->pixelColor(firstHalf))));
    QVERIFY2(near(thumbnail->pixelColor(secondHalf), second), qPrintable(describe(thumbnail->pixelColor(secondHalf))));
}

void tst_JpegExif::cachedThumbnailStaysUpright()
{
    // The fixture is copied into a temporary folder, and the cache is created beside it in the
    // same folder.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("IMG_0001.JPG"));
    QVERIFY(QFile::copy(picture("camera-turned.jpg"), path));
    const ThumbnailSource source(ThumbnailMaker(Back, Fore), ThumbnailCache(folder.filePath(QStringLiteral("cache"))));

    const ThumbnailSource::Made made = source.make(path, false);
    QVERIFY(made.thumbnail);
    // The first make decodes the picture; only after writeBack does a second make find it in the
    // cache.
    QVERIFY(!made.fromCache);
    // Kept upright, at the size the cache keeps, with the upright picture's size.
    QCOMPARE(made.reduced.image.size(), QSize(96, 128));
    QCOMPARE(made.reduced.pictureSize, QSize(300, 400));
    QVERIFY(source.writeBack(made));

    const ThumbnailSource::Made cached = source.make(path, false);
    QVERIFY(cached.fromCache);
    QCOMPARE(*cached.thumbnail, *made.thumbnail);
    // With the turned place at (8, 1, 47, 62), x = 20 lies in the left half and x = 44 in the
    // right, so yellow on the left and blue on the right show the cached button is still turned.
    QVERIFY(near(cached.thumbnail->pixelColor(20, 32), Yellow));
    QVERIFY(near(cached.thumbnail->pixelColor(44, 32), Blue));
}

QTEST_MAIN(tst_JpegExif)
#include "tst_jpegexif.moc"
