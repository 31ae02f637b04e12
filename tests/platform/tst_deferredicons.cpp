// The start-up path reads no picture in a way that loads the image format
// plugins, and what it shows stays what Qt would have shown.
#include "platform/DeferredIconStyle.h"
#include "platform/PngResource.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleFactory>
#include <QToolBar>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QStyle::StandardPixmap)

namespace {

bool imagePluginsLoaded()
{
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
    void missingResourceGivesNothing();
};

void tst_DeferredIcons::startupWindowsLoadNoImagePlugin()
{
    QVERIFY2(!imagePluginsLoaded(), "loaded before the test began");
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
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    DeferredIconStyle deferred(QStringLiteral("Fusion"));
    const QIcon expected = plain->standardIcon(icon);
    const QIcon shown = deferred.standardIcon(icon);
    QCOMPARE(shown.isNull(), expected.isNull());
    QCOMPARE(shown.availableSizes(), expected.availableSizes());
    for (const int size : {16, 32}) {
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
}

void tst_DeferredIcons::resourcePicturesMatchQtsOwnReading()
{
    QFETCH(QString, path);
    const QImage expected(path);
    QVERIFY(!expected.isNull());
    QCOMPARE(PngResource::pixmap(path).toImage(), QPixmap::fromImage(expected).toImage());
    QCOMPARE(PngResource::icon(path).pixmap(expected.size()).toImage(), QIcon(path).pixmap(expected.size()).toImage());
}

void tst_DeferredIcons::missingResourceGivesNothing()
{
    QVERIFY(PngResource::pixmap(QStringLiteral(":/icons/no-such-picture.png")).isNull());
    QVERIFY(PngResource::icon(QStringLiteral(":/icons/no-such-picture.png")).isNull());
}

QTEST_MAIN(tst_DeferredIcons)
#include "tst_deferredicons.moc"
