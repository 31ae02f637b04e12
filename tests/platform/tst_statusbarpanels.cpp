/*
 * Checks how the status bar clock decides when to repaint. msUntilNextChange is given fixed times
 * and must return the wait until the next minute, or until the next second when seconds are shown,
 * plus 5 ms. A panel built by add under a Spanish default locale is then checked for its object
 * name, its short-format text and its single running timer, which must be aimed at the next
 * minute.
 */
#include "platform/StatusBarPanels.h"

#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QtTest>

class tst_StatusBarPanels : public QObject
{
    Q_OBJECT

private slots:
    void clockWakesWhenItsTextChanges_data();
    void clockWakesWhenItsTextChanges();
    void clockPanelsWaitForTheNextMinute();
};

void tst_StatusBarPanels::clockWakesWhenItsTextChanges_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("showsSeconds");
    QTest::addColumn<int>("expected");

    // Each expected value is the time left to the boundary plus 5 ms: at 12:00:30.250, 60000 −
    // 30250 = 29750, and 29750 + 5 = 29755.
    QTest::newRow("minute just began") << QTime(12, 0, 0, 0) << false << 60005;
    QTest::newRow("half a minute in") << QTime(12, 0, 30, 250) << false << 29755;
    QTest::newRow("last moment of the minute") << QTime(23, 59, 59, 999) << false << 6;
    QTest::newRow("seconds shown, second began") << QTime(8, 15, 42, 0) << true << 1005;
    QTest::newRow("seconds shown, mid-second") << QTime(8, 15, 42, 600) << true << 405;
}

void tst_StatusBarPanels::clockWakesWhenItsTextChanges()
{
    QFETCH(QTime, now);
    QFETCH(bool, showsSeconds);
    QFETCH(int, expected);
    QCOMPARE(StatusBarPanels::msUntilNextChange(now, showsSeconds), expected);
}

void tst_StatusBarPanels::clockPanelsWaitForTheNextMinute()
{
    // Spanish times show hours and minutes: a panel that woke every second
    // would repaint the window for nothing 59 times a minute.
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    QStatusBar bar;
    bar.setObjectName(QStringLiteral("sbStatusBar"));
    QLabel *time = StatusBarPanels::add(&bar, StatusBarPanels::Kind::Time, 2540);
    QCOMPARE(time->objectName(), QStringLiteral("sbStatusBar.Panels(1)"));
    // This short format has no seconds, so the panel is expected to wake once a minute rather than
    // every second.
    QCOMPARE(spanish.timeFormat(QLocale::ShortFormat), QStringLiteral("H:mm"));
    QCOMPARE(time->text(), spanish.toString(QTime::currentTime(), QLocale::ShortFormat));

    const auto clocks = time->findChildren<QTimer *>();
    QCOMPARE(clocks.size(), 1);
    QVERIFY(clocks.first()->isActive());
    const QTime now = QTime::currentTime();
    // At 12:00:30.250 this gives 60000 − 30000 − 250 = 29750 ms.
    const int untilMinute = 60000 - now.second() * 1000 - now.msec();
    // Read just after a minute began, the timer may still aim at that minute's start.
    const int apart = qAbs(clocks.first()->remainingTime() - untilMinute);
    // Under 500 ms apart allows for time spent since add. Over 59500 covers a timer still aimed at
    // the minute that just began: its remaining time is near 0 while untilMinute is near 60000.
    QVERIFY2(apart < 500 || apart > 59500,
             qPrintable(QStringLiteral("%1 ms left, %2 ms to the minute").arg(clocks.first()->remainingTime()).arg(untilMinute)));
}

QTEST_MAIN(tst_StatusBarPanels)
#include "tst_statusbarpanels.moc"
