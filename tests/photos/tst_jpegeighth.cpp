#include "photos/AreaAverage.h"
#include "photos/JpegEighth.h"
#include "photos/HostilePictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

namespace {

QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(30, 90, 200));
    sky.setColorAt(1, QColor(250, 200, 60));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 120, 40));
    painter.drawEllipse(QPoint(size.width() / 3, size.height() / 2), size.width() / 5, size.height() / 4);
    painter.setBrush(Qt::white);
    painter.drawRect(size.width() * 2 / 3, size.height() / 5, size.width() / 6, size.height() / 3);
    return image;
}

QByteArray encode(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        qWarning() << writer.errorString();
    return bytes;
}

// Mean and largest difference of any channel between two images of one size.
QPair<double, int> difference(const QImage &a, const QImage &b)
{
    double total = 0;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int d : {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))}) {
                total += d;
                largest = qMax(largest, d);
            }
        }
    }
    return {total / (3.0 * a.width() * a.height()), largest};
}

} // namespace

class tst_JpegEighth : public QObject
{
    Q_OBJECT

private slots:
    void matchesFullDecode_data();
    void matchesFullDecode();
    void progressiveNeedsOnlyItsFirstScans();
    void badData_data();
    void badData();
    void budgets_data();
    void budgets();
};

void tst_JpegEighth::matchesFullDecode_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << QSize(800, 600) << false;
    QTest::newRow("progressive") << QSize(800, 600) << true;
    QTest::newRow("odd size progressive") << QSize(1001, 667) << true;
    QTest::newRow("portrait baseline") << QSize(480, 644) << false;
}

void tst_JpegEighth::matchesFullDecode()
{
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    const QByteArray jpeg = encode(scene(size), progressive);
    QVERIFY(JpegEighth::looksLikeJpeg(jpeg));
    QCOMPARE(JpegEighth::fullSize(jpeg), size);

    const QImage eighth = JpegEighth::decode(jpeg);
    const QSize expected((size.width() + 7) / 8, (size.height() + 7) / 8);
    QCOMPARE(eighth.size(), expected);
    QImage full;
    QVERIFY(full.loadFromData(jpeg, "JPEG"));
    // Whole blocks only: a partial block at the edge is one pixel of its own.
    const QSize blocks(size.width() / 8, size.height() / 8);
    const QImage reference = AreaAverage::scaled(full.copy(0, 0, blocks.width() * 8, blocks.height() * 8), blocks);
    const auto [mean, largest] = difference(eighth.copy(QRect(QPoint(0, 0), blocks)), reference);
    QVERIFY2(mean < 1.5 && largest < 20, qPrintable(QStringLiteral("mean %1, largest %2").arg(mean).arg(largest)));
}

void tst_JpegEighth::progressiveNeedsOnlyItsFirstScans()
{
    const QByteArray jpeg = encode(scene(QSize(1600, 1200)), true);
    const QImage whole = JpegEighth::decode(jpeg);
    QVERIFY(!whole.isNull());
    // The later scans hold the fine detail that one eighth never shows.
    const QImage fromStart = JpegEighth::decode(jpeg.left(jpeg.size() * 2 / 5));
    QCOMPARE(fromStart, whole);
}

void tst_JpegEighth::badData_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray jpeg = encode(scene(QSize(400, 300)), false);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("marker only") << QByteArray::fromHex("ffd8ff");
    QTest::newRow("header cut") << jpeg.left(40);
    QTest::newRow("not a jpeg") << QByteArray("GIF89a nothing here at all");
    QByteArray garbled = jpeg;
    for (qsizetype i = 200; i < garbled.size(); i += 37)
        garbled[i] = char(garbled[i] ^ 0x5a);
    QTest::newRow("garbled body") << garbled;
}

void tst_JpegEighth::badData()
{
    QFETCH(QByteArray, data);
    // Whatever comes back, it comes back without a crash, and a result has the right size.
    const QImage image = JpegEighth::decode(data);
    const QSize size = JpegEighth::fullSize(data);
    if (!image.isNull())
        QCOMPARE(image.size(), QSize((size.width() + 7) / 8, (size.height() + 7) / 8));
    if (!JpegEighth::looksLikeJpeg(data))
        QVERIFY(image.isNull());
}

void tst_JpegEighth::budgets_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("memoryMB");
    QTest::addColumn<int>("scans");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<bool>("refused");
    const QByteArray progressive = encode(scene(QSize(1600, 1200)), true);
    const QByteArray baseline = encode(scene(QSize(1600, 1200)), false);
    QTest::newRow("progressive within budget") << progressive << 8 << 96 << 100 << 3000 << false;
    QTest::newRow("progressive over memory") << progressive << 8 << 2 << 100 << 3000 << true;
    QTest::newRow("full size within scans") << progressive << 1 << 96 << 100 << 3000 << false;
    QTest::newRow("full size over scans") << progressive << 1 << 96 << 2 << 3000 << true;
    QTest::newRow("full size output over memory") << baseline << 1 << 4 << 100 << 3000 << true;
    QTest::newRow("baseline out of time") << baseline << 8 << 96 << 100 << 0 << true;
    QTest::newRow("progressive out of time") << progressive << 8 << 96 << 100 << 0 << true;
    QTest::newRow("baseline ends early") << baseline.left(baseline.size() / 2) << 8 << 96 << 100 << 3000 << true;
    QTest::newRow("progressive ends in first scan")
        << HostilePictures::progressiveCutInFirstScan(QSize(1600, 1200)) << 8 << 96 << 100 << 3000 << true;
    QTest::newRow("baseline bomb") << HostilePictures::jpegClaiming(QSize(8192, 8192), false) << 8 << 96 << 100 << 3000
                                   << true;
    QTest::newRow("progressive bomb") << HostilePictures::jpegClaiming(QSize(8192, 8192), true) << 8 << 96 << 100
                                      << 3000 << true;
}

void tst_JpegEighth::budgets()
{
    QFETCH(QByteArray, data);
    QFETCH(int, divisor);
    QFETCH(int, memoryMB);
    QFETCH(int, scans);
    QFETCH(int, milliseconds);
    QFETCH(bool, refused);
    JpegEighth::Budget budget;
    budget.memoryBytes = long(memoryMB) * 1024 * 1024;
    budget.scans = scans;
    budget.milliseconds = milliseconds;
    const JpegEighth::Decoded decoded = JpegEighth::decodeScaled(data, divisor, budget);
    QCOMPARE(decoded.refused, refused);
    QCOMPARE(decoded.image.isNull(), refused);
    if (!refused) {
        const QSize full = JpegEighth::fullSize(data);
        QCOMPARE(decoded.image.size(),
                 QSize((full.width() + divisor - 1) / divisor, (full.height() + divisor - 1) / divisor));
    }
}

QTEST_MAIN(tst_JpegEighth)
#include "tst_jpegeighth.moc"
