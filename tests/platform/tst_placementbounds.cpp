/*
 * Tests PlacementBounds. judge checks a stored window rectangle against a work area and a fallback
 * size, and inside moves a frame so it lies within an area. judge returns a Verdict with separate
 * keep flags for width, height and position. The rows pin down each threshold, and the last row
 * shows that the position is judged with the size that will actually be used. inside shifts a
 * frame into the area and shrinks it only where it is larger than the area.
 */
#include "platform/PlacementBounds.h"

#include <QtTest>

class tst_PlacementBounds : public QObject
{
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void inside_data();
    void inside();
};

void tst_PlacementBounds::judge_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("keepWidth");
    QTest::addColumn<bool>("keepHeight");
    QTest::addColumn<bool>("keepPosition");

    // The area is 1280 x 760 at (0, 40); the fallback size is 400 x 300.
    QTest::newRow("sound") << QRect(100, 100, 800, 600) << true << true << true;
    // 100 x 50 is the smallest size kept; one pixel less in one direction drops only that
    // dimension, as the next two rows show.
    QTest::newRow("smallest usable") << QRect(100, 100, 100, 50) << true << true << true;
    QTest::newRow("too narrow") << QRect(100, 100, 99, 300) << false << true << true;
    QTest::newRow("too low") << QRect(100, 100, 300, 49) << true << false << true;
    // A negative size drops both dimensions, but the position is still judged on its own.
    QTest::newRow("negative size") << QRect(100, 100, -5, -5) << false << false << true;
    // Up to twice the area in each direction is kept: 2560 x 1520 is exactly twice 1280 x 760,
    // while a width of 2561 is refused.
    QTest::newRow("twice the area") << QRect(0, 40, 2560, 1520) << true << true << true;
    QTest::newRow("larger than twice") << QRect(0, 40, 2561, 600) << false << true << true;
    QTest::newRow("largest number") << QRect(0, 40, 143165576, 143165576) << false << false << true;
    QTest::newRow("far to the right") << QRect(20000, 100, 800, 600) << true << true << false;
    QTest::newRow("far up and left") << QRect(-6666663, -6666663, 800, 600) << true << true << false;
    // The top edge must lie within the area: y = -200 is above its top at 40, while y = 40 sits
    // exactly on it and passes.
    QTest::newRow("title bar above the area") << QRect(100, -200, 800, 600) << true << true << false;
    QTest::newRow("title bar just inside at the top") << QRect(100, 40, 800, 600) << true << true << true;
    // At x = -700 the right-hand 100 pixels stay on screen, which is enough; at x = -760 only 40
    // remain and the position is refused.
    QTest::newRow("mostly off to the left, edge grabbable") << QRect(-700, 100, 800, 600) << true << true << true;
    QTest::newRow("off to the left but for a sliver") << QRect(-760, 100, 800, 600) << true << true << false;
    // With the top edge at 795, only five pixels above the area's bottom at 800 are on screen,
    // which is not enough.
    QTest::newRow("bottom edge only on screen") << QRect(100, 795, 800, 600) << true << true << false;
    // A huge size is replaced first; the place is judged with the size that is used.
    QTest::newRow("huge size at a place the fallback fits")
        << QRect(1000, 100, 100000, 100000) << false << false << true;
}

void tst_PlacementBounds::judge()
{
    QFETCH(QRect, stored);
    QFETCH(bool, keepWidth);
    QFETCH(bool, keepHeight);
    QFETCH(bool, keepPosition);
    // Every row uses the same area and a 400 x 300 fallback size.
    const PlacementBounds::Verdict verdict = PlacementBounds::judge(stored, QSize(400, 300), QRect(0, 40, 1280, 760));
    QCOMPARE(verdict.keepWidth, keepWidth);
    QCOMPARE(verdict.keepHeight, keepHeight);
    QCOMPARE(verdict.keepPosition, keepPosition);
}

void tst_PlacementBounds::inside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("placed");

    // The area is 1280 x 760 at (0, 40).
    QTest::newRow("already inside") << QRect(204, 242, 792, 421) << QRect(204, 242, 792, 421);
    // The frame moves left until its right edge meets the area's: 1280 - 792 = 488.
    QTest::newRow("mostly off to the right") << QRect(1120, 242, 792, 421) << QRect(488, 242, 792, 421);
    // The frame moves up until its bottom meets the area's bottom: 800 - 421 = 379.
    QTest::newRow("below the bottom") << QRect(100, 700, 792, 421) << QRect(100, 379, 792, 421);
    // The frame is pushed down and right to the area's top-left corner at (0, 40).
    QTest::newRow("above and left") << QRect(-50, 0, 792, 421) << QRect(0, 40, 792, 421);
    QTest::newRow("touching the right edge") << QRect(488, 40, 792, 760) << QRect(488, 40, 792, 760);
    // A frame wider than the area is cut to the area's width and placed at its left edge; its
    // height fits, so it is left alone.
    QTest::newRow("wider than the area") << QRect(300, 100, 1500, 421) << QRect(0, 100, 1280, 421);
    QTest::newRow("larger both ways") << QRect(-10, -10, 2000, 2000) << QRect(0, 40, 1280, 760);
}

void tst_PlacementBounds::inside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, placed);
    QCOMPARE(PlacementBounds::inside(frame, QRect(0, 40, 1280, 760)), placed);
}

QTEST_MAIN(tst_PlacementBounds)
#include "tst_placementbounds.moc"
