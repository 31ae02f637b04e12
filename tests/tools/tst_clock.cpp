/*
 * Tests the clock window in two ways. First, the static timeText formatting, which gives
 * zero-padded 24-hour hours, minutes and seconds. Second, the window itself, which shows nothing
 * until its one-second timer first fires and must be destroyed once closed.
 */
#include "tools/frmClock.h"

#include "platform/Units.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

class tst_Clock : public QObject
{
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void emptyUntilFirstTick();
};

void tst_Clock::timeText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("just after midnight") << QTime(0, 0, 1) << "00:00:01";
    QTest::newRow("half past midnight") << QTime(0, 30, 0) << "00:30:00";
    QTest::newRow("morning") << QTime(9, 5, 7) << "09:05:07";
    QTest::newRow("noon") << QTime(12, 0, 0) << "12:00:00";
    QTest::newRow("afternoon in 24 hours") << QTime(13, 45, 30) << "13:45:30";
    QTest::newRow("last second of the day") << QTime(23, 59, 59) << "23:59:59";
}

void tst_Clock::timeText()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);

    QCOMPARE(frmClock::timeText(time), text);
}

void tst_Clock::emptyUntilFirstTick()
{
    // A QPointer lets the end of the test confirm that the window was destroyed.
    QPointer<frmClock> clock = new frmClock;
    clock->show();
    auto *label = clock->findChild<QLabel *>(QStringLiteral("Label1"));
    auto *timer = clock->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(label && timer);
    QCOMPARE(clock->windowTitle(), QStringLiteral("Reloj"));
    QCOMPARE(clock->parentWidget(), nullptr);
    QCOMPARE(clock->size(), QSize(Units::toPixels(3705), Units::toPixels(1245)));
    QVERIFY(!clock->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!clock->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    QCOMPARE(label->text(), QString());

    const QTime before = QTime::currentTime();
    // Firing timeout by hand avoids waiting a second. The shown time must equal the whole second
    // read either before or after the call, so crossing a second boundary during the call still
    // passes.
    QMetaObject::invokeMethod(timer, "timeout");
    const QTime after = QTime::currentTime();
    const QTime shown = QTime::fromString(label->text(), QStringLiteral("HH:mm:ss"));
    QVERIFY2(shown.isValid(), qPrintable(label->text()));
    const QTime whole(before.hour(), before.minute(), before.second());
    QVERIFY2(shown == whole || shown == QTime(after.hour(), after.minute(), after.second()), qPrintable(label->text()));

    QDir().mkpath(QStringLiteral("/tmp/tarvelin-shots"));
    clock->grab().save(QStringLiteral("/tmp/tarvelin-shots/clock.png"));
    clock->close();
    // Closing must lead to deletion. Delivering the posted deferred deletes runs any pending
    // deleteLater, after which the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(clock.isNull());
}

QTEST_MAIN(tst_Clock)
#include "tst_clock.moc"
