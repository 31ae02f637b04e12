// The start-up path reads no picture in a way that loads the image format
// plugins, and what it shows stays what Qt would have shown.
#include "platform/DeferredIconStyle.h"
#include "platform/PngResource.h"

#include <QApplication>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

// Allows QStyle::StandardPixmap to be used as a QTest data column.
Q_DECLARE_METATYPE(QStyle::StandardPixmap)

namespace {

// What a pixmap puts on the screen. Qt's own reader also notes the colour
// space a file names, which nothing draws with.
QImage drawn(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage();
    // Clearing the colour space makes two images compare equal when only the noted space differs.
    image.setColorSpace(QColorSpace());
    return image;
}

bool imagePluginsLoaded()
{
    // Lists the files mapped into this process; a path under imageformats means a format plugin
    // was loaded. When the file cannot be opened the function returns false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class tst_DeferredIcons : public QObject
{
    Q_OBJECT

private slots:
    // First: once loaded, the plugins stay for the rest of the process.
    void startupWindowsLoadNoImagePlugin();
    void standardIconsLookAsTheBaseStyleDrawsThem_data();
    void standardIconsLookAsTheBaseStyleDrawsThem();
    void resourcePicturesMatchQtsOwnReading_data();
    void resourcePicturesMatchQtsOwnReading();
    void everyKindOfPngReadsAsQtReadsIt_data();
    void everyKindOfPngReadsAsQtReadsIt();
    void missingResourceGivesNothing();
    void brokenPngGivesNothing_data();
    void brokenPngGivesNothing();
};

// The first check fails when anything earlier in the process already loaded a plugin.
void tst_DeferredIcons::startupWindowsLoadNoImagePlugin()
{
    QVERIFY2(!imagePluginsLoaded(), "loaded before the test began");
    // Installed before any window is built, so icons asked for during start-up come from the
    // deferred style.
    DeferredIconStyle::install();
    QApplication::setWindowIcon(PngResource::icon(QStringLiteral(":/icons/tarvelin-32.png")));
    QMainWindow window;
    auto *toolbar = window.addToolBar(QStringLiteral("tbToolBar"));
    toolbar->addAction(PngResource::icon(QStringLiteral(":/toolbar/Bold.png")), QStringLiteral("Negrita"));
    auto *area = new QMdiArea(&window);
    window.setCentralWidget(area);
    area->addSubWindow(new QWidget)->showMaximized();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(!imagePluginsLoaded(), "making the windows loaded the image format plugins");

    // The icons are there when drawn.
    const QIcon arrow = QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Asking for a pixmap is what decodes the icon, and the plugins appear only at that point.
    QVERIFY(!arrow.pixmap(16).isNull());
    QVERIFY(imagePluginsLoaded());
}

void tst_DeferredIcons::standardIconsLookAsTheBaseStyleDrawsThem_data()
{
    QTest::addColumn<QStyle::StandardPixmap>("icon");
    QTest::newRow("toolbar extension, horizontal") << QStyle::SP_ToolBarHorizontalExtensionButton;
    QTest::newRow("toolbar extension, vertical") << QStyle::SP_ToolBarVerticalExtensionButton;
    QTest::newRow("title bar menu") << QStyle::SP_TitleBarMenuButton;
    QTest::newRow("title bar close") << QStyle::SP_TitleBarCloseButton;
    QTest::newRow("title bar restore") << QStyle::SP_TitleBarNormalButton;
    QTest::newRow("title bar minimize") << QStyle::SP_TitleBarMinButton;
    QTest::newRow("information") << QStyle::SP_MessageBoxInformation;
    QTest::newRow("folder") << QStyle::SP_DirIcon;
}

void tst_DeferredIcons::standardIconsLookAsTheBaseStyleDrawsThem()
{
    QFETCH(QStyle::StandardPixmap, icon);
    // Both styles rest on Fusion, so any difference comes from the deferring wrapper alone.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle deferred(QStringLiteral("Fusion"));
    const QIcon expected = plain->standardIcon(icon);
    const QIcon shown = deferred.standardIcon(icon);
    QCOMPARE(shown.isNull(), expected.isNull());
    QCOMPARE(shown.availableSizes(), expected.availableSizes());
    for (const int size : {16, 32}) {
        // All four modes are drawn, so the disabled, active and selected variants that Qt derives
        // from the base image match too.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            QCOMPARE(shown.actualSize(QSize(size, size), mode), expected.actualSize(QSize(size, size), mode));
            QCOMPARE(shown.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
        }
    }
    // A copy shares the icon.
    const QIcon copy = shown;
    QCOMPARE(copy.pixmap(16).toImage(), expected.pixmap(16).toImage());
}

void tst_DeferredIcons::resourcePicturesMatchQtsOwnReading_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program icon") << QStringLiteral(":/icons/tarvelin-32.png");
    QTest::newRow("logo") << QStringLiteral(":/icons/logo.png");
    QTest::newRow("toolbar picture") << QStringLiteral(":/toolbar/Align Left.png");
    QTest::newRow("photo explorer picture") << QStringLiteral(":/photos/panel.png");
    QTest::newRow("palette picture") << QStringLiteral(":/preview/Back.png");
    QTest::newRow("palette icon") << QStringLiteral(":/icons/tarvelin-24.png");
}

void tst_DeferredIcons::resourcePicturesMatchQtsOwnReading()
{
    QFETCH(QString, path);
    const QImage expected(path);
    QVERIFY(!expected.isNull());
    // QImage(path) is Qt's plugin-based reading, the reference PngResource must match.
    QCOMPARE(drawn(PngResource::pixmap(path)), drawn(QPixmap::fromImage(expected)));
    QCOMPARE(drawn(PngResource::icon(path).pixmap(expected.size())), drawn(QIcon(path).pixmap(expected.size())));
}

void tst_DeferredIcons::everyKindOfPngReadsAsQtReadsIt_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("colour with alpha") << QImage::Format_ARGB32;
    QTest::newRow("colour") << QImage::Format_RGB32;
    QTest::newRow("16-bit colour with alpha") << QImage::Format_RGBA64;
    QTest::newRow("16-bit colour") << QImage::Format_RGBX64;
    QTest::newRow("grey") << QImage::Format_Grayscale8;
    QTest::newRow("16-bit grey") << QImage::Format_Grayscale16;
    QTest::newRow("palette with transparency") << QImage::Format_Indexed8;
    QTest::newRow("black and white") << QImage::Format_Mono;
}

// Pictures of each kind are written by Qt and read both ways; on screen
// every one is drawn as 8-bit colour with alpha.
void tst_DeferredIcons::everyKindOfPngReadsAsQtReadsIt()
{
    QFETCH(QImage::Format, format);
    // Each channel varies with position; at x=3, y=2 the pixel is rgba(21, 22, 6, 235). The alpha
    // bottoms out at 23 at x=36, y=22, so it never goes negative.
    QImage source(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 255 - (x + y) * 4));
    }
    // The palette conversion uses threshold dithering; every other format uses the default
    // conversion.
    const QImage written = format == QImage::Format_Indexed8 ? source.convertToFormat(format, Qt::ThresholdDither)
                                                             : source.convertToFormat(format);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    QImageWriter writer(path, "png");
    QVERIFY2(writer.write(written), qPrintable(writer.errorString()));

    const QImage expected(path);
    QVERIFY(!expected.isNull());
    // Both sides are brought to premultiplied ARGB32, so images that two readers return in
    // different formats compare by the pixels drawn.
    QCOMPARE(drawn(PngResource::pixmap(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied),
             drawn(QPixmap::fromImage(expected)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void tst_DeferredIcons::missingResourceGivesNothing()
{
    QVERIFY(PngResource::pixmap(QStringLiteral(":/icons/no-such-picture.png")).isNull());
    QVERIFY(PngResource::icon(QStringLiteral(":/icons/no-such-picture.png")).isNull());
}

void tst_DeferredIcons::brokenPngGivesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Rows cut a real PNG after 8 bytes, after 20 bytes and at half its length, plus bytes of
    // another format and an empty file.
    QFile logo(QStringLiteral(":/icons/logo.png"));
    QVERIFY(logo.open(QIODevice::ReadOnly));
    const QByteArray whole = logo.readAll();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("signature only") << whole.left(8);
    QTest::newRow("cut in the header") << whole.left(20);
    QTest::newRow("cut in the pixels") << whole.left(whole.size() / 2);
    QTest::newRow("not a PNG") << QByteArray("GIF89a, of all things");
}

void tst_DeferredIcons::brokenPngGivesNothing()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("broken.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Broken input yields a null pixmap and a null icon rather than a partial picture.
    QVERIFY(PngResource::pixmap(file.fileName()).isNull());
    QVERIFY(PngResource::icon(file.fileName()).isNull());
}

QTEST_MAIN(tst_DeferredIcons)
#include "tst_deferredicons.moc"
