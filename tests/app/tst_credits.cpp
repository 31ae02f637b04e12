/*
 * Tests the credits window: its layout when shown, the upward scroll driven by its timer, and
 * which clicks close it. init() opens a fresh window for each test, and cleanup() deletes it.
 * Timer ticks are fired directly through tick(), so the scroll is tested without waiting for real
 * time. Because the window may delete itself when clicked, it is held in a QPointer, which becomes
 * null once the window is gone.
 */
#include "app/frmCredits.h"

#include "platform/Units.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

class tst_Credits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowLooksAsDesigned();
    void scrollStopsAfter347Ticks();
    void clicks_data();
    void clicks();

private:
    // Finds a label by object name; gives null if there is none.
    QLabel *label(const char *name) const { return m_window->findChild<QLabel *>(QLatin1String(name)); }
    QTimer *timer() const { return m_window->findChild<QTimer *>(QStringLiteral("Timer1")); }
    void tick(int times);
    bool closedAfterClick(const QPoint &at);

    // A QPointer becomes null when the window deletes itself, so the delete in cleanup() then does
    // nothing.
    QPointer<frmCredits> m_window;
};

void tst_Credits::init()
{
    m_window = new frmCredits;
    m_window->show();
}

void tst_Credits::cleanup()
{
    delete m_window;
}

void tst_Credits::tick(int times)
{
    // Emitting timeout runs the window's handler at once, one scroll step per call, without
    // waiting the 50 ms interval.
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(timer(), "timeout");
}

bool tst_Credits::closedAfterClick(const QPoint &at)
{
    QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    // A window that closed itself with deleteLater is only gone after its deferred delete has been
    // processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_window.isNull();
}

void tst_Credits::windowLooksAsDesigned()
{
    QCOMPARE(m_window->parentWidget(), nullptr);
    QCOMPARE(m_window->size(), QSize(Units::toPixels(3990), Units::toPixels(1440)));
    QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(0, 0, 0));
    QVERIFY(timer()->isActive());
    QCOMPARE(timer()->interval(), 50);

    QCOMPARE(label("Label11")->text(), QStringLiteral("Pulse aquí para salir"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("TARVELIN"));
    QCOMPARE(label("Label8")->text(), QStringLiteral("Marzo 2000"));
    QCOMPARE(label("Label7")->text(), QStringLiteral("Freeware"));
    // Every line starts below the visible area.
    for (QLabel *line : m_window->findChildren<QLabel *>())
        QVERIFY2(line->y() >= m_window->height(), qPrintable(line->objectName()));
}

void tst_Credits::scrollStopsAfter347Ticks()
{
    tick(250);
    QDir().mkpath(QStringLiteral("/tmp/tarvelin-shots"));
    m_window->grab().save(QStringLiteral("/tmp/tarvelin-shots/credits.png"));
    tick(96);
    QVERIFY(timer()->isActive());
    // Each tick moves every line up 20 units; after 346 ticks Label11 sits at 6840 - 6920 = -80
    // units and the timer still runs.
    QCOMPARE(label("Label11")->y(), Units::toPixels(6840 - 346 * 20));
    QCOMPARE(label("Label1")->y(), Units::toPixels(1560 - 346 * 20));

    tick(1);
    QVERIFY(!timer()->isActive());
    // At the 347th tick Label11 reaches 6840 - 6940 = -100 units, and the timer stops there.
    QCOMPARE(label("Label11")->geometry(), Units::rectToPixels(360, -100, 3255, 375));
    QCOMPARE(label("Label2")->geometry(), Units::rectToPixels(960, 1800 - 347 * 20, 2055, 255));
    // Only the last line is left in view, partly.
    for (QLabel *line : m_window->findChildren<QLabel *>()) {
        if (line != label("Label11"))
            QVERIFY2(line->geometry().bottom() < 0, qPrintable(line->objectName()));
    }
}

void tst_Credits::clicks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<bool>("closes");

    QTest::newRow("black area at the start") << 0 << false << true;
    QTest::newRow("black area while scrolling") << 300 << false << true;
    QTest::newRow("black area after the scroll") << 347 << false << true;
    QTest::newRow("line of text while scrolling") << 300 << true << false;
    QTest::newRow("last line after the scroll") << 347 << true << false;
}

void tst_Credits::clicks()
{
    QFETCH(int, ticks);
    QFETCH(bool, onLabel);
    QFETCH(bool, closes);

    tick(ticks);
    QLabel *lastLine = label("Label11");
    // The visible part of the last line; it is empty only if the line is wholly outside the
    // window.
    const QRect visible = lastLine->geometry() & m_window->rect();
    // Label11 spans the middle of the window; its left margin is black surface.
    const QPoint at = onLabel ? visible.center() : QPoint(2, m_window->height() / 2);
    if (onLabel)
        QVERIFY(!visible.isEmpty());
    QCOMPARE(closedAfterClick(at), closes);
}

QTEST_MAIN(tst_Credits)
#include "tst_credits.moc"
