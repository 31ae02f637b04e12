/*
 * Tests the metafile code: MetafileConverter::kindOf sorts bytes into WMF, EMF or neither;
 * MetafileRenderer reads a metafile, reports its default size and renders it to an image;
 * WmfNormalizer rewrites WMF records; MetafileHelper::convert handles a list of jobs in one run.
 * Drawing is checked by sampling colours at known points of small fixtures. Tests that turn on
 * in-process conversion set convertInProcess just before building a renderer and clear it right
 * after, so the mode never carries into later rows.
 */
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileHelper.h"
#include "metafile/MetafileRenderer.h"
#include "metafile/WmfNormalizer.h"
#include "support/MetafileLogo.h"

#include <QFile>
#include <QImage>
#include <QtEndian>
#include <QtTest>

// The fixtures are a small logo drawn by LibreOffice Draw from an SVG:
// a blue box with a black border, a yellow disc on its left and a red
// triangle pointing right, 120 x 60 units in the drawing.
namespace {

using namespace MetafileLogo;

// Each channel may differ by up to 24, so a difference of 24 passes and 25 fails; the pixel must
// also be fully opaque, so a transparent pixel never matches.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24
           && a.alpha() == 255;
}

// The colour at a point of the 120 x 60 drawing, in an image of any size.
QColor colourAt(const QImage &image, double x, double y)
{
    // Scales each axis on its own, so stretched images still hit the same shape: point (30, 30) in
    // a 342 x 162 image is pixel (85, 81).
    return image.pixelColor(int(x * image.width() / 120.0), int(y * image.height() / 60.0));
}

QByteArray withoutPlaceableHeader(const QByteArray &wmf)
{
    // Drops the 22-byte placeable header and keeps the bare WMF that follows it.
    return wmf.mid(22);
}

// 0 past the end.
quint32 u32At(const QByteArray &data, qsizetype at)
{
    // Reads outside the data give 0 instead of touching memory past the end.
    if (at < 0 || at + 4 > data.size())
        return 0;
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Where the first record of the function starts in a WMF with a placeable
// header, or -1.
qsizetype recordOf(const QByteArray &wmf, quint16 function)
{
    // Skips the 22-byte placeable header, then the standard header, whose length in 16-bit words
    // is at byte 24. A value of 9 gives 22 + 18 = 40.
    qsizetype at = 22 + qFromLittleEndian<quint16>(wmf.constData() + 24) * 2;
    while (at + 6 <= wmf.size()) {
        // Each record holds its size in words at its start and its function at byte 4, so 6 bytes
        // are needed to read both.
        if (qFromLittleEndian<quint16>(wmf.constData() + at + 4) == function)
            return at;
        // Advances by the record's size in words times two.
        at += qsizetype(u32At(wmf, at)) * 2;
    }
    return -1;
}

} // namespace

class tst_MetafileRenderer : public QObject
{
    Q_OBJECT

private slots:
    void kindOf_data();
    void kindOf();
    void drawsFixture_data();
    void drawsFixture();
    void drawsAsWindows_data();
    void drawsAsWindows();
    void bitmapThatLiesIsLeftOut_data();
    void bitmapThatLiesIsLeftOut();
    void manyEllipsesAtMostDoubleTheFile();
    void unreadableMetafile_data();
    void unreadableMetafile();
    void emptyFrame();
    void drawableSize_data();
    void drawableSize();
    void helperIsFound();
    void oneRunDrawsMany();
};

void tst_MetafileRenderer::kindOf_data()
{
    using Kind = MetafileConverter::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    const QByteArray wmf = fixture("logo.wmf");
    const QByteArray emf = fixture("logo.emf");
    QTest::newRow("placeable wmf") << wmf << Kind::Wmf;
    QTest::newRow("wmf as rtf carries it") << withoutPlaceableHeader(wmf) << Kind::Wmf;
    QTest::newRow("emf") << emf << Kind::Emf;
    // Changing one byte of the signature is enough for the EMF to be rejected.
    QTest::newRow("emf without signature") << QByteArray(emf).replace(" EMF", "XEMF") << Kind::None;
    QTest::newRow("emf header cut short") << emf.left(60) << Kind::None;
    QTest::newRow("placeable key alone") << wmf.left(22) << Kind::None;
    // Raw byte strings that must be classified as neither kind.
    QTest::newRow("wmf header of wrong length") << QByteArray::fromHex("01000a00000300000000") << Kind::None;
    QTest::newRow("png") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << Kind::None;
    QTest::newRow("empty") << QByteArray() << Kind::None;
}

void tst_MetafileRenderer::kindOf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(MetafileConverter::Kind, kind);
    QCOMPARE(MetafileConverter::kindOf(bytes), kind);
}

void tst_MetafileRenderer::drawsFixture_data()
{
    QTest::addColumn<QByteArray>("metafile");
    QTest::addColumn<QSize>("ownSize");
    QTest::addColumn<QSize>("drawnSize");
    QTest::addColumn<bool>("inProcess");
    // Drawn 3005 x 1418 hundredths of a millimetre: 114 x 54 pixels.
    const QByteArray wmf = fixture("logo.wmf");
    const QByteArray emf = fixture("logo.emf");
    QTest::newRow("wmf at its size") << wmf << QSize(114, 54) << QSize(114, 54) << false;
    QTest::newRow("wmf enlarged") << wmf << QSize(114, 54) << QSize(342, 162) << false;
    // A square target distorts the aspect ratio, and colourAt scales x and y separately to follow
    // it.
    QTest::newRow("wmf stretched") << wmf << QSize(114, 54) << QSize(100, 100) << false;
    QTest::newRow("wmf in process") << wmf << QSize(114, 54) << QSize(114, 54) << true;
    QTest::newRow("emf at its size") << emf << QSize(114, 54) << QSize(114, 54) << false;
    QTest::newRow("emf reduced") << emf << QSize(114, 54) << QSize(60, 30) << false;
    QTest::newRow("emf in process") << emf << QSize(114, 54) << QSize(114, 54) << true;
}

void tst_MetafileRenderer::drawsFixture()
{
    QFETCH(QByteArray, metafile);
    QFETCH(QSize, ownSize);
    QFETCH(QSize, drawnSize);
    QFETCH(bool, inProcess);
    QVERIFY(!metafile.isEmpty());
    // The mode is set only around the constructor and is cleared at once, even though render runs
    // later.
    MetafileRenderer::convertInProcess(inProcess ? &MetafileConverter::convert : nullptr);
    const MetafileRenderer renderer(metafile);
    MetafileRenderer::convertInProcess(nullptr);
    QVERIFY(renderer.isValid());
    // The default size may differ from the expected size by up to 2 pixels on each side.
    QVERIFY2(
        qAbs(renderer.defaultSize().width() - ownSize.width()) <= 2
            && qAbs(renderer.defaultSize().height() - ownSize.height()) <= 2,
        qPrintable(QStringLiteral("%1 x %2").arg(renderer.defaultSize().width()).arg(renderer.defaultSize().height())));

    const QImage image = renderer.render(drawnSize);
    QCOMPARE(image.size(), drawnSize);
    // Points on the drawing's 120 x 60 grid: the disc, the triangle, and two points in the box.
    QVERIFY2(near(colourAt(image, 30, 30), Yellow), qPrintable(colourAt(image, 30, 30).name()));
    QVERIFY2(near(colourAt(image, 75, 30), Red), qPrintable(colourAt(image, 75, 30).name()));
    QVERIFY2(near(colourAt(image, 100, 50), Blue), qPrintable(colourAt(image, 100, 50).name()));
    QVERIFY2(near(colourAt(image, 10, 10), Blue), qPrintable(colourAt(image, 10, 10).name()));
}

// Small cases made by tests/data/metafile/make-wmf-cases.py, 96 x 96 pixels:
// the colours at the middles of the four quarters, as Windows and LibreOffice
// draw them.
void tst_MetafileRenderer::drawsAsWindows_data()
{
    QTest::addColumn<QByteArray>("metafile");
    QTest::addColumn<QList<QColor>>("quarters"); // top left, top right, bottom left, bottom right
    QTest::addColumn<bool>("inProcess");
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    const QColor blue(0, 0, 255);
    const QColor yellow(255, 255, 0);
    const QColor white(255, 255, 255);
    const struct
    {
        const char *name;
        QList<QColor> quarters;
    } cases[] = {
        {"palette8.wmf", {red, green, blue, yellow}},
        {"palette1.wmf", {red, blue, red, blue}},
        {"flipped-y.wmf", {blue, blue, red, red}},
        {"flipped-x.wmf", {blue, red, blue, red}},
        {"part-drawn.wmf", {red, white, red, white}},
        {"ellipse.wmf", {red, blue, red, blue}},
        {"pie.wmf", {red, white, red, red}},
        {"chord.wmf", {red, blue, red, blue}},
        {"chord-flipped-y.wmf", {red, blue, red, blue}},
    };
    // Each case gives three rows: the default path, in-process conversion, and the bare WMF
    // without its placeable header.
    for (const auto &drawing : cases) {
        const QByteArray metafile = fixture(QString::fromLatin1(drawing.name));
        QTest::addRow("%s", drawing.name) << metafile << drawing.quarters << false;
        QTest::addRow("%s in process", drawing.name) << metafile << drawing.quarters << true;
        QTest::addRow("%s as rtf carries it", drawing.name)
            << withoutPlaceableHeader(metafile) << drawing.quarters << false;
    }
}

void tst_MetafileRenderer::drawsAsWindows()
{
    QFETCH(QByteArray, metafile);
    QFETCH(QList<QColor>, quarters);
    QFETCH(bool, inProcess);
    QVERIFY(!metafile.isEmpty());
    MetafileRenderer::convertInProcess(inProcess ? &MetafileConverter::convert : nullptr);
    const MetafileRenderer renderer(metafile);
    MetafileRenderer::convertInProcess(nullptr);
    QVERIFY(renderer.isValid());
    const QImage image = renderer.render(QSize(96, 96));
    // The middles of the 48-pixel quarters of the 96 x 96 image.
    const QPoint middles[] = {{24, 24}, {72, 24}, {24, 72}, {72, 72}};
    for (int i = 0; i < 4; ++i) {
        const QColor shown = image.pixelColor(middles[i]);
        // Exact equality, with no tolerance as near allows.
        QVERIFY2(shown == quarters[i], qPrintable(QStringLiteral("quarter %1: %2, not %3")
                                                      .arg(i)
                                                      .arg(shown.name(), quarters[i].name())));
    }
}

// A blit whose bitmap header does not match its pixels once kept libwmf
// reading until the helper was stopped; it is left out, and the rest drawn.
void tst_MetafileRenderer::bitmapThatLiesIsLeftOut_data()
{
    QTest::addColumn<qsizetype>("field"); // from the start of the bitmap header
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("kept");
    // Only this row expects the record to be kept; every other value makes the normalizer drop it.
    QTest::newRow("whole bitmap") << qsizetype(0) << quint32(40) << true;
    QTest::newRow("header of no size") << qsizetype(0) << quint32(0) << false;
    QTest::newRow("header longer than the record") << qsizetype(0) << quint32(4000) << false;
    QTest::newRow("no width") << qsizetype(4) << quint32(0) << false;
    QTest::newRow("more rows than the record holds") << qsizetype(8) << quint32(4096) << false;
    // quint32(-4096) keeps the two's-complement bits of -4096, so the height reads as negative.
    QTest::newRow("more rows, top down") << qsizetype(8) << quint32(-4096) << false;
}

void tst_MetafileRenderer::bitmapThatLiesIsLeftOut()
{
    QFETCH(qsizetype, field);
    QFETCH(quint32, value);
    QFETCH(bool, kept);
    constexpr quint16 StretchDib = 0x0F43;
    QByteArray wmf = fixture("palette8.wmf");
    // A found record always lies past the headers, so a positive offset means the record was
    // found.
    const qsizetype record = recordOf(wmf, StretchDib);
    QVERIFY(record > 0);
    const qsizetype recordBytes = qsizetype(u32At(wmf, record)) * 2;
    // Patches the word that lies field bytes into the bitmap header, which the test places 6 + 22
    // bytes into the record.
    qToLittleEndian<quint32>(value, wmf.data() + record + 6 + 22 + field);

    const QByteArray normalized = WmfNormalizer::normalized(wmf);
    QCOMPARE(recordOf(normalized, StretchDib) > 0, kept);
    // Dropping the record removes exactly its own bytes and nothing else.
    QCOMPARE(normalized.size(), kept ? wmf.size() : wmf.size() - recordBytes);
    // The header's file size, in words, follows.
    QCOMPARE(u32At(normalized, 22 + 6), u32At(wmf, 22 + 6) - quint32(kept ? 0 : recordBytes / 2));

    MetafileRenderer::convertInProcess(&MetafileConverter::convert);
    // The renderer gets the patched bytes, not the normalized ones, and must still produce a 96 x
    // 96 image.
    const MetafileRenderer renderer(wmf);
    MetafileRenderer::convertInProcess(nullptr);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.render(QSize(96, 96)).size(), QSize(96, 96));
}

// Ellipses become polygons many times their size; a file of little else
// must not grow without bound, and the header must stay true to the file.
void tst_MetafileRenderer::manyEllipsesAtMostDoubleTheFile()
{
    constexpr quint16 Ellipse = 0x0418;
    constexpr quint16 Polygon = 0x0324;
    QByteArray wmf = fixture("ellipse.wmf");
    const qsizetype ellipse = recordOf(wmf, Ellipse);
    QVERIFY(ellipse > 0);
    const QByteArray record = wmf.mid(ellipse, qsizetype(u32At(wmf, ellipse)) * 2);
    // Inserts 20000 copies of the ellipse before the original one, so the file is almost all
    // ellipses.
    wmf.insert(ellipse, record.repeated(20000));
    // Rewrites the header's file size in words to match: a 1022-byte file gives (1022 - 22) / 2 =
    // 500.
    qToLittleEndian<quint32>(quint32((wmf.size() - 22) / 2), wmf.data() + 22 + 6);

    const QByteArray normalized = WmfNormalizer::normalized(wmf);
    // Growth must stay within twice the input plus 64 KiB.
    QVERIFY(normalized.size() <= 2 * wmf.size() + 64 * 1024);
    QVERIFY(recordOf(normalized, Polygon) > 0);
    // Both kinds must remain, so some ellipses became polygons but not all of them.
    QVERIFY(recordOf(normalized, Ellipse) > 0);
    // The header's size in words must equal the bytes after the placeable header.
    QCOMPARE(qsizetype(u32At(normalized, 22 + 6)) * 2, normalized.size() - 22);
    const qsizetype polygon = recordOf(normalized, Polygon);
    // The header's largest-record field, in words, must cover the new polygon records.
    QVERIFY(u32At(normalized, 22 + 12) >= u32At(normalized, polygon));
}

void tst_MetafileRenderer::unreadableMetafile_data()
{
    QTest::addColumn<QByteArray>("metafile");
    const QByteArray wmf = fixture("logo.wmf");
    // Valid headers followed by noise must still be rejected.
    QTest::newRow("wmf header then noise") << wmf.left(40) + QByteArray(400, '\xA5');
    QTest::newRow("emf header then noise") << fixture("logo.emf").left(108) + QByteArray(400, '\x5A');
    QTest::newRow("emf header alone") << fixture("logo.emf").left(88);
    QTest::newRow("not a metafile") << QByteArray("GIF89a");
    QTest::newRow("nothing") << QByteArray();
}

void tst_MetafileRenderer::unreadableMetafile()
{
    QFETCH(QByteArray, metafile);
    const MetafileRenderer renderer(metafile);
    // An unreadable file has no valid size and renders to a null image.
    QVERIFY(!renderer.isValid());
    QVERIFY(!renderer.defaultSize().isValid());
    QVERIFY(renderer.render(QSize(20, 10)).isNull());
}

void tst_MetafileRenderer::emptyFrame()
{
    const QImage frame = MetafileRenderer::emptyFrame(QSize(40, 20));
    QCOMPARE(frame.size(), QSize(40, 20));
    // Corners and edge midpoints must be opaque, which marks the frame's border.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19), QPoint(20, 0), QPoint(0, 10)})
        QCOMPARE(frame.pixelColor(corner).alpha(), 255);
    QCOMPARE(frame.pixelColor(20, 10).alpha(), 0);
    // (1, 1) is transparent, so the border is one pixel wide.
    QCOMPARE(frame.pixelColor(1, 1).alpha(), 0);
    // A zero width gives a null image.
    QVERIFY(MetafileRenderer::emptyFrame(QSize(0, 20)).isNull());
}

void tst_MetafileRenderer::drawableSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("drawable");
    QTest::newRow("small") << QSize(114, 54) << QSize(114, 54);
    QTest::newRow("at the limit") << QSize(4096, 4096) << QSize(4096, 4096);
    // Caps the longer side at 4096 and keeps the ratio: 8192 x 100 halves to 4096 x 50, and 300 x
    // 40960 scales by 0.1 to 30 x 4096.
    QTest::newRow("too wide") << QSize(8192, 100) << QSize(4096, 50);
    QTest::newRow("too high") << QSize(300, 40960) << QSize(30, 4096);
    // Scaling 100000 x 1 would round the height to zero, but it stays 1.
    QTest::newRow("a line too wide") << QSize(100000, 1) << QSize(4096, 1);
    // An empty size gives an invalid QSize.
    QTest::newRow("empty") << QSize(0, 50) << QSize();
}

void tst_MetafileRenderer::drawableSize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, drawable);
    QCOMPARE(MetafileRenderer::drawableSize(size), drawable);
}

void tst_MetafileRenderer::helperIsFound()
{
    const QString helper = MetafileRenderer::helperPath();
    QVERIFY(!helper.isEmpty());
    QVERIFY(QFileInfo(helper).isExecutable());
    QCOMPARE(QFileInfo(helper).fileName(), QStringLiteral("tarvelin-metafile"));
}

// One run of the helper answers every picture in turn, the unreadable ones
// with nothing, and each WMF at the size asked for.
void tst_MetafileRenderer::oneRunDrawsMany()
{
    const QByteArray wmf = fixture("logo.wmf");
    const QByteArray emf = fixture("logo.emf");
    // Each job pairs bytes with a target size; the EMF is given no size.
    const QList<MetafileHelper::Job> jobs = {
        {wmf, QSize(114, 54)}, {QByteArray("GIF89a"), QSize(10, 10)}, {emf, QSize()},
        {wmf.left(40) + QByteArray(400, '\xA5'), QSize(20, 20)}, {withoutPlaceableHeader(wmf), QSize(60, 30)},
    };
    QList<qsizetype> order;
    QList<QByteArray> drawings(jobs.size());
    // The callback receives each job's index with its result, so both the order and the output can
    // be checked.
    MetafileHelper::convert(jobs, [&](qsizetype job, const QByteArray &drawing) {
        order.append(job);
        drawings[job] = drawing;
    });
    // Results come back in job order, including for the jobs that fail.
    QCOMPARE(order, (QList<qsizetype>{0, 1, 2, 3, 4}));
    // A WMF comes back as a PNG of the size asked for.
    QCOMPARE(QImage::fromData(drawings[0], "PNG").size(), QSize(114, 54));
    // Unreadable input gives an empty result, not an error that stops the run.
    QVERIFY(drawings[1].isEmpty());
    // The EMF comes back as XML text, not as a PNG.
    QVERIFY(drawings[2].startsWith("<?xml"));
    QVERIFY(drawings[3].isEmpty());
    QCOMPARE(QImage::fromData(drawings[4], "PNG").size(), QSize(60, 30));
}

QTEST_MAIN(tst_MetafileRenderer)
#include "tst_metafilerenderer.moc"
