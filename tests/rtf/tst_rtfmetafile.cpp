/*
 * Tests how WMF and EMF pictures in RTF are shown and saved. The reader turns each \pict group
 * into an image format whose drawn picture is a document image resource; read() draws at once
 * through MetafilePictures::drawNow, while the RichTextBox tests first see placeholder frames and
 * wait for background drawing. The writer is expected to write back the original metafile bytes
 * and the goal and scale words. The tests build \pict groups from hex, collect shown pictures in
 * document order and pick written groups apart. The shared conversions counter, installed through
 * MetafileRenderer::convertInProcess, shows how often a picture is actually drawn.
 */
#include "metafile/MetafileConverter.h"
#include "metafile/MetafileRenderer.h"
#include "platform/RichTextBox.h"
#include "rtf/MetafilePictures.h"
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"
#include "support/MetafileLogo.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

// Metafile pictures in documents. The fixtures: logo.wmf and logo.emf, a
// small logo LibreOffice Draw made from an SVG (blue box, yellow disc on the
// left, red triangle on the right), and logo-wmf.rtf and logo-emf.rtf, which
// LibreOffice Writer saved with that logo at 1704 x 804 twips.
namespace {

using namespace MetafileLogo;

// The logo as RTF carries a WMF: without the 22-byte placeable header.
QByteArray wmfRecords()
{
    // These records are the payload of every \pict group this file builds itself.
    return fixture("logo.wmf").mid(22);
}

QByteArray pictureRtf(const QByteArray &words, const QByteArray &metafile)
{
    // The newline ends the last control word before the hex. Without it, "\pichgoal750" followed
    // by "0100..." would be read as one larger number.
    return "{\\rtf1\\ansi {\\pict" + words + "\n" + metafile.toHex() + "}\\par}";
}

struct Shown
{
    // The shown size, in pixels at 15 twips each, and the drawn image stored under the format's
    // name.
    QTextImageFormat format;
    QImage image;
};

QList<Shown> pictures(const QTextDocument &document)
{
    QList<Shown> result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            // The resource is looked up by the format's name as a URL; when it is missing or not
            // an image, value<QImage>() gives a null image.
            const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
            result.append({image, resource.value<QImage>()});
        }
    }
    return result;
}

QList<Shown> read(const QByteArray &rtf, QTextDocument &document)
{
    QTextCursor cursor(&document);
    RtfReader::insert(rtf, cursor);
    // Drawing is forced before the pictures are collected, and the tests that use read() expect
    // finished drawings.
    MetafilePictures::drawNow(&document);
    return pictures(document);
}

// Atomic, because conversions may run on thread pool threads while the test thread reads the
// count.
std::atomic<int> conversions{0};

QByteArray countedConversion(const QByteArray &metafile, QSize size)
{
    ++conversions;
    return MetafileConverter::convert(metafile, size);
}

// A document of the logo count times at each of the goal widths given.
QByteArray logoDocument(const QList<int> &goalWidths, int count)
{
    // Every picture has \pichgoal804, and all of them sit in one paragraph between "Logos:" and
    // "Fin.".
    QByteArray rtf = "{\\rtf1\\ansi Logos:\\par ";
    for (const int width : goalWidths) {
        for (int i = 0; i < count; ++i)
            rtf += "{\\pict\\wmetafile8\\picwgoal" + QByteArray::number(width) + "\\pichgoal804\n"
                   + wmfRecords().toHex() + "}";
    }
    return rtf + "\\par Fin.}";
}

bool anyWaiting(const QTextDocument &document)
{
    // True while any picture still shows its placeholder; it is polled with QTRY_VERIFY until
    // drawing ends.
    const QList<Shown> shown = pictures(document);
    return std::any_of(shown.begin(), shown.end(),
                       [](const Shown &picture) { return MetafilePictures::isPlaceholder(picture.image); });
}

QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    // A failed open or a short write gives an empty path, which callers check with isEmpty.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The {\pict ...} group that holds word, as written by the writer.
QByteArray pictGroup(const QByteArray &rtf, const QByteArray &word)
{
    const qsizetype at = rtf.indexOf(word);
    if (at < 0)
        return {};
    // The group runs from the last "{\pict" before the word to the first "}" after it, which holds
    // when no brace is nested between them.
    const qsizetype start = rtf.lastIndexOf("{\\pict", at);
    const qsizetype end = rtf.indexOf('}', at);
    return rtf.mid(start, end - start + 1);
}

QByteArray hexBytes(QByteArray group)
{
    // Control words are removed first, because their letters and digits (the "c" and "a" of
    // \picwgoal, the 1704 after it) would otherwise be read as hex.
    static const QRegularExpression controlWord(QStringLiteral("\\\\[a-z]+-?[0-9]*"));
    QString text = QString::fromLatin1(group).remove(controlWord);
    text.remove(QRegularExpression(QStringLiteral("[^0-9a-fA-F]")));
    return QByteArray::fromHex(text.toLatin1());
}

// The value of a control word in group, or -1 when it is not there.
int valueOf(const QByteArray &group, const QByteArray &word)
{
    // The lookahead stops a partial number from matching, and the digits must follow the word
    // directly, so "\picw" does not match inside "\picwgoal1704".
    const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(word))
                                     + QStringLiteral("(-?[0-9]+)(?![0-9])"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(group));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

bool near(const QColor &a, const QColor &b)
{
    // Allows 24 per channel for smoothing and scaling, but the pixel must be fully opaque.
    return qAbs(a.red() - b.red()) <= 24 && qAbs(a.green() - b.green()) <= 24 && qAbs(a.blue() - b.blue()) <= 24
           && a.alpha() == 255;
}

} // namespace

// Each private slot is one test; the _data slots feed rows to the slot of the same name.
class tst_RtfMetafile : public QObject
{
    Q_OBJECT

private slots:
    void showsLibreOfficePicture_data();
    void showsLibreOfficePicture();
    void shownSize_data();
    void shownSize();
    void anyMappingMode_data();
    void anyMappingMode();
    void savesBytesUnchanged_data();
    void savesBytesUnchanged();
    void unreadableMetafileShowsEmptyFrame_data();
    void unreadableMetafileShowsEmptyFrame();
    void richTextBoxKeepsPicture();
    void picturesComeAfterText_data();
    void picturesComeAfterText();
    void identicalPicturesDrawnOnce();
    void replacedWhileDrawing();
    void closedWhileDrawing();
};

void tst_RtfMetafile::showsLibreOfficePicture_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("wmf") << QStringLiteral("logo-wmf.rtf");
    QTest::newRow("emf") << QStringLiteral("logo-emf.rtf");
}

void tst_RtfMetafile::showsLibreOfficePicture()
{
    QFETCH(QString, document);
    QTextDocument text;
    const QList<Shown> shown = read(fixture(document), text);
    QCOMPARE(shown.size(), 1);
    // Goal sizes are twips at 15 per pixel: 1704 / 15 = 113.6 and 804 / 15 = 53.6. The image
    // rounds these to 114 x 54.
    QCOMPARE(shown[0].format.width(), 1704 / 15.0);
    QCOMPARE(shown[0].format.height(), 804 / 15.0);
    const QImage &image = shown[0].image;
    QCOMPARE(image.size(), QSize(114, 54));
    // At (28, 27) the pixel is inside the yellow disc on the left; at (71, 27) it is inside the
    // red triangle on the right.
    QVERIFY2(near(image.pixelColor(28, 27), Yellow), qPrintable(image.pixelColor(28, 27).name()));
    QVERIFY2(near(image.pixelColor(71, 27), Red), qPrintable(image.pixelColor(71, 27).name()));
    QVERIFY(text.toPlainText().contains(QStringLiteral("Fin.")));
}

void tst_RtfMetafile::shownSize_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSize>("imageSize");
    // 1500 / 15 = 100 and 750 / 15 = 50; \picw/\pich are ignored when a goal is given.
    QTest::newRow("goal") << QByteArray("\\wmetafile8\\picw3005\\pich1418\\picwgoal1500\\pichgoal750")
                          << QSizeF(100, 50) << QSize(100, 50);
    QTest::newRow("goal and half scale") << QByteArray(
        "\\wmetafile8\\picwgoal1500\\pichgoal750\\picscalex50\\picscaley50")
                                         << QSizeF(50, 25) << QSize(50, 25);
    QTest::newRow("goal scaled unevenly")
        << QByteArray("\\wmetafile8\\picwgoal1500\\pichgoal750\\picscalex200\\picscaley80") << QSizeF(200, 40)
        << QSize(200, 40);
    QTest::newRow("fraction of a pixel") << QByteArray("\\wmetafile8\\picwgoal1704\\pichgoal804") << QSizeF(113.6, 53.6)
                                         << QSize(114, 54);
    // A scale of 5000 percent is capped at ten times: 150 / 15 = 10, times 10 = 100 wide. The
    // height, given no scale, stays 10.
    QTest::newRow("scale past ten times is capped")
        << QByteArray("\\wmetafile8\\picwgoal150\\pichgoal150\\picscalex5000") << QSizeF(100, 10) << QSize(100, 10);
    // The shown size stays 100000 x 10000, but the image is capped at 4096 wide with the same
    // aspect: 10000 × 4096 / 100000 = 409.6, rounded to 410.
    QTest::newRow("huge goal drawn smaller")
        << QByteArray("\\wmetafile8\\picwgoal1500000\\pichgoal150000") << QSizeF(100000, 10000) << QSize(4096, 410);
    // Without a goal, \picw/\pich are hundredths of a millimetre: 30.05 mm / 25.4 × 96 = 113.6,
    // rounded to 114.
    QTest::newRow("no goal: own size") << QByteArray("\\wmetafile8\\picw3005\\pich1418") << QSizeF(114, 54)
                                       << QSize(114, 54);
    QTest::newRow("no goal, scaled") << QByteArray("\\wmetafile8\\picw3005\\pich1418\\picscalex50\\picscaley50")
                                     << QSizeF(57, 27) << QSize(57, 27);
}

void tst_RtfMetafile::shownSize()
{
    QFETCH(QByteArray, words);
    QFETCH(QSizeF, size);
    QFETCH(QSize, imageSize);
    QTextDocument document;
    const QList<Shown> shown = read(pictureRtf(words, wmfRecords()), document);
    QCOMPARE(shown.size(), 1);
    // Allows up to a pixel of rounding, such as 113.6 shown against 114 drawn.
    QVERIFY2(qAbs(shown[0].format.width() - size.width()) < 1.01
                 && qAbs(shown[0].format.height() - size.height()) < 1.01,
             qPrintable(QStringLiteral("%1 x %2").arg(shown[0].format.width()).arg(shown[0].format.height())));
    QVERIFY2(qAbs(shown[0].image.width() - imageSize.width()) <= 1
                 && qAbs(shown[0].image.height() - imageSize.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(shown[0].image.width()).arg(shown[0].image.height())));
    // The middle of the yellow disc, wherever the picture was stretched.
    const QColor disc = shown[0].image.pixelColor(shown[0].image.width() / 4, shown[0].image.height() / 2);
    QVERIFY2(near(disc, Yellow), qPrintable(disc.name()));
}

// Whatever mapping mode \wmetafileN names, LibreOffice fits the box round
// what the records draw to the picture's size, keeping left and right, top
// and bottom: so does the document. The cases are 1-inch squares drawn with
// no window records, red on the left half.
void tst_RtfMetafile::anyMappingMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("right");
    for (int mode = 1; mode <= 8; ++mode) {
        QTest::addRow("no window, mode %d", mode) << mode << QStringLiteral("no-window.wmf") << QColor(0, 0, 255);
        QTest::addRow("above the origin, mode %d", mode)
            << mode << QStringLiteral("above-origin.wmf") << QColor(0, 255, 0);
    }
}

void tst_RtfMetafile::anyMappingMode()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QColor, right);
    const QByteArray records = fixture(name).mid(22);
    QVERIFY(!records.isEmpty());
    // \picw2540 is 25.4 mm and \picwgoal1440 is one inch, so every mode must give a 96 x 96 image.
    const QByteArray words = "\\wmetafile" + QByteArray::number(mode) + "\\picw2540\\pich2540\\picwgoal1440\\pichgoal1440";
    QTextDocument document;
    const QList<Shown> shown = read(pictureRtf(words, records), document);
    QCOMPARE(shown.size(), 1);
    const QImage &image = shown[0].image;
    QCOMPARE(image.size(), QSize(96, 96));
    // Points spread over the left half, from the top to the bottom, must be red, and matching
    // points on the right half must be the row's colour.
    for (const QPoint at : {QPoint(3, 3), QPoint(24, 48), QPoint(45, 92)})
        QCOMPARE(image.pixelColor(at), QColor(255, 0, 0));
    for (const QPoint at : {QPoint(52, 3), QPoint(72, 48), QPoint(92, 92)})
        QCOMPARE(image.pixelColor(at), right);
}

void tst_RtfMetafile::savesBytesUnchanged_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QByteArray>("metafile");
    // Goal width, goal height, scale x and scale y; -1 means the word must be absent, as valueOf
    // returns for a missing word.
    QTest::addColumn<QList<int>>("goalAndScale");
    // A scale of 100 is what a picture without one has: it need not be written.
    QTest::newRow("wmf from LibreOffice")
        << fixture("logo-wmf.rtf") << QByteArray("\\wmetafile8") << wmfRecords() << QList<int>{1704, 804, -1, -1};
    QTest::newRow("emf from LibreOffice")
        << fixture("logo-emf.rtf") << QByteArray("\\emfblip") << fixture("logo.emf") << QList<int>{1704, 804, -1, -1};
    QTest::newRow("scaled wmf") << pictureRtf(
        "\\wmetafile8\\picw3005\\pich1418\\picwgoal1704\\pichgoal804\\picscalex50\\picscaley75", wmfRecords())
                                << QByteArray("\\wmetafile8") << wmfRecords() << QList<int>{1704, 804, 50, 75};
    QTest::newRow("other mapping mode") << pictureRtf("\\wmetafile1\\picwgoal1000\\pichgoal500", wmfRecords())
                                        << QByteArray("\\wmetafile1") << wmfRecords() << QList<int>{1000, 500, -1, -1};
    // A valid-looking WMF header followed by 64 filler bytes. It cannot be drawn, but its bytes
    // must still be saved unchanged.
    const QByteArray noise = QByteArray::fromHex("010009000003ffff00000000") + QByteArray(64, '\x33');
    QTest::newRow("unreadable wmf") << pictureRtf("\\wmetafile8\\picwgoal600\\pichgoal300", noise)
                                    << QByteArray("\\wmetafile8") << noise << QList<int>{600, 300, -1, -1};
}

void tst_RtfMetafile::savesBytesUnchanged()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, word);
    QFETCH(QByteArray, metafile);
    QFETCH(QList<int>, goalAndScale);
    QVERIFY(!metafile.isEmpty());

    QTextDocument document;
    read(rtf, document);
    const QByteArray saved = RtfWriter::write(&document);
    const QByteArray group = pictGroup(saved, word);
    QVERIFY2(!group.isEmpty(), saved.left(400).constData());
    // The picture must not be replaced by a PNG copy when it is saved.
    QVERIFY(!saved.contains("\\pngblip"));
    QCOMPARE(hexBytes(group), metafile);
    QCOMPARE(valueOf(group, "\\picwgoal"), goalAndScale[0]);
    QCOMPARE(valueOf(group, "\\pichgoal"), goalAndScale[1]);
    QCOMPARE(valueOf(group, "\\picscalex"), goalAndScale[2]);
    QCOMPARE(valueOf(group, "\\picscaley"), goalAndScale[3]);

    // And once more through our own reader and writer.
    QTextDocument again;
    read(saved, again);
    // A second reading and writing must give the same group byte for byte.
    QCOMPARE(pictGroup(RtfWriter::write(&again), word), group);
}

void tst_RtfMetafile::unreadableMetafileShowsEmptyFrame_data()
{
    QTest::addColumn<QByteArray>("rtf");
    const QByteArray noise = QByteArray(64, '\x33');
    QTest::newRow("wmf header then noise") << pictureRtf("\\wmetafile8\\picwgoal600\\pichgoal300",
                                                         QByteArray::fromHex("010009000003ffff00000000") + noise);
    QTest::newRow("emf header then noise")
        << pictureRtf("\\emfblip\\picwgoal600\\pichgoal300", fixture("logo.emf").left(108) + noise);
    QTest::newRow("no metafile at all") << pictureRtf("\\emfblip\\picwgoal600\\pichgoal300", noise);
    QTest::newRow("empty") << pictureRtf("\\wmetafile8\\picwgoal600\\pichgoal300", QByteArray());
    // A single hex digit cannot form a byte, so the picture has no data.
    QTest::newRow("odd hex digit") << QByteArray("{\\rtf1 {\\pict\\wmetafile8\\picwgoal600\\pichgoal300 0}\\par}");
}

void tst_RtfMetafile::unreadableMetafileShowsEmptyFrame()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    const QList<Shown> shown = read(rtf, document);
    QCOMPARE(shown.size(), 1);
    // Each row has goals of 600 x 300 twips, which gives a 40 x 20 frame.
    QCOMPARE(shown[0].format.width(), 40.0);
    QCOMPARE(shown[0].format.height(), 20.0);
    const QImage &frame = shown[0].image;
    QCOMPARE(frame.size(), QSize(40, 20));
    // Opaque corners and a transparent centre: an outline with nothing drawn inside.
    QCOMPARE(frame.pixelColor(0, 0).alpha(), 255);
    QCOMPARE(frame.pixelColor(39, 19).alpha(), 255);
    QCOMPARE(frame.pixelColor(20, 10).alpha(), 0);
}

// The control the document window edits loads the LibreOffice document,
// draws the logo and saves: the file on disk holds the very same metafile.
void tst_RtfMetafile::richTextBoxKeepsPicture()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString original = folder.filePath(QStringLiteral("logo.rtf"));
    QVERIFY(QFile::copy(QStringLiteral(TARVELIN_TEST_DATA "/metafile/logo-emf.rtf"), original));

    RichTextBox box;
    box.resize(400, 300);
    box.show();
    // Waiting for the window to be exposed makes grab() render what is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.loadFile(original));
    const auto yellowShown = [&box] {
        const QImage shown = box.grab().toImage();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (near(shown.pixelColor(x, y), Yellow))
                    return true;
            }
        }
        return false;
    };
    // Polls until yellow appears, since the picture is drawn after loading.
    QTRY_VERIFY(yellowShown());

    const QString saved = folder.filePath(QStringLiteral("saved.rtf"));
    QVERIFY(box.saveFile(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved EMF bytes must equal the fixture's bytes, not a drawing of them.
    QCOMPARE(hexBytes(pictGroup(file.readAll(), "\\emfblip")), fixture("logo.emf"));
}

// However the content comes in, its text shows at once with a frame of the
// picture's size in its place, and the pictures follow without touching the
// modified state or the undo history.
void tst_RtfMetafile::picturesComeAfterText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("goalWidths");
    QTest::addColumn<QList<QSize>>("sizes");
    // Sizes of their own in each row: a picture drawn before comes from the cache at once.
    QTest::newRow("file opened") << QStringLiteral("loadFile") << QList<int>{1746, 1545}
                                 << QList<QSize>{{117, 54}, {103, 54}};
    QTest::newRow("rtf set") << QStringLiteral("setTextRtf") << QList<int>{1761, 1560}
                             << QList<QSize>{{118, 54}, {104, 54}};
    QTest::newRow("rtf pasted") << QStringLiteral("setSelRtf") << QList<int>{1776, 1575}
                                << QList<QSize>{{119, 54}, {105, 54}};
}

void tst_RtfMetafile::picturesComeAfterText()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, goalWidths);
    QFETCH(QList<QSize>, sizes);
    QTemporaryDir folder;
    const QByteArray rtf = logoDocument(goalWidths, 10);
    const QString path = writeFile(folder, QStringLiteral("logos.rtf"), rtf);
    QVERIFY(!path.isEmpty());
    RichTextBox box;
    if (how == QLatin1String("loadFile"))
        QVERIFY(box.loadFile(path));
    else if (how == QLatin1String("setTextRtf"))
        box.setTextRtf(QString::fromLatin1(rtf));
    else
        box.setSelRtf(QString::fromLatin1(rtf));
    // The state right after loading is the baseline; drawing the pictures must not change it.
    const bool modified = box.document()->isModified();
    const int undoSteps = box.document()->availableUndoSteps();

    QVERIFY(box.toPlainText().startsWith(QStringLiteral("Logos:")));
    QVERIFY(box.toPlainText().endsWith(QStringLiteral("Fin.")));
    QList<Shown> shown = pictures(*box.document());
    // Two widths times ten copies give twenty pictures.
    QCOMPARE(shown.size(), 20);
    // Right after loading the first picture is still a frame, and it already has the size of its
    // final image.
    QVERIFY(MetafilePictures::isPlaceholder(shown[0].image));
    QCOMPARE(shown[0].image.size(), sizes[0]);

    QTRY_VERIFY(!anyWaiting(*box.document()));
    shown = pictures(*box.document());
    for (const Shown &picture : std::as_const(shown)) {
        const QColor disc = picture.image.pixelColor(picture.image.width() / 4, picture.image.height() / 2);
        QVERIFY2(near(disc, Yellow), qPrintable(disc.name()));
    }
    QCOMPARE(shown[0].image.size(), sizes[0]);
    // shown[19] is the last copy of the second width.
    QCOMPARE(shown[19].image.size(), sizes[1]);
    QCOMPARE(box.document()->isModified(), modified);
    QCOMPARE(box.document()->availableUndoSteps(), undoSteps);
}

// Thirty pictures of two sizes are drawn twice in all; a second document
// with the same pictures draws none.
void tst_RtfMetafile::identicalPicturesDrawnOnce()
{
    const QByteArray rtf = logoDocument({1230, 1290}, 15);
    conversions = 0;
    // Counts every conversion from here on.
    MetafileRenderer::convertInProcess(&countedConversion);
    RichTextBox first;
    first.setTextRtf(QString::fromLatin1(rtf));
    QTRY_VERIFY(!anyWaiting(*first.document()));
    const int firstDocument = conversions;
    RichTextBox second;
    second.setTextRtf(QString::fromLatin1(rtf));
    QTRY_VERIFY(!anyWaiting(*second.document()));
    // Removed before the comparisons, because a failing QCOMPARE returns from the test and would
    // leave the hook installed.
    MetafileRenderer::convertInProcess(nullptr);
    // Fifteen copies of each of two widths cost one conversion per size, and the second document
    // reuses both results.
    QCOMPARE(firstDocument, 2);
    QCOMPARE(int(conversions), 2);
    QCOMPARE(pictures(*second.document()).size(), 30);
}

// A document replaced while its pictures are drawn gets none of them: the
// new content stays as it was read.
void tst_RtfMetafile::replacedWhileDrawing()
{
    RichTextBox box;
    box.setTextRtf(QString::fromLatin1(logoDocument({1656}, 30)));
    // Right after loading, at least one picture must still be waiting, so the replacement happens
    // during drawing.
    QVERIFY(anyWaiting(*box.document()));
    const QString oldName = pictures(*box.document()).first().format.name();
    box.setTextRtf(QStringLiteral("{\\rtf1 Otro texto.\\par}"));
    // Lets every queued drawing job finish; qWait then lets their results reach the event loop.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QTest::qWait(100);
    QCOMPARE(box.toPlainText(), QStringLiteral("Otro texto."));
    QVERIFY(pictures(*box.document()).isEmpty());
    // The old picture's name must not have gained a resource in the new document.
    QVERIFY(!box.document()->resource(QTextDocument::ImageResource, QUrl(oldName)).isValid());
}

// The drawing stops with the window that asked for it.
void tst_RtfMetafile::closedWhileDrawing()
{
    auto *box = new RichTextBox;
    // Forty pictures are still being drawn when the window is deleted.
    box->setTextRtf(QString::fromLatin1(logoDocument({1111, 1222, 1333, 1444}, 10)));
    QVERIFY(anyWaiting(*box->document()));
    delete box;
    // The thread pool must finish within the timeout after the window is gone, and nothing may
    // reach the deleted window.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(MetafileHelper::TimeoutMilliseconds));
    QTest::qWait(100);
}

// QTEST_MAIN supplies main(); the .moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(tst_RtfMetafile)
#include "tst_rtfmetafile.moc"
