/*
 * Checks three pieces of browser logic that need no window: the twip layout computed from a
 * window's inner size, the text of an error report, and the recent-address history kept in the
 * settings store. Each test is data driven. The history tests run inside a ScopedConfigHome, so
 * the settings they write go away with the test. OptionalTwips lets the layout's optional sizes
 * travel in data columns, where an empty value marks a part that gets no size because it would not
 * fit.
 */
#include "browser/BrowserLayout.h"
#include "browser/ErrorReport.h"
#include "browser/RecentUrls.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QTest>

using OptionalTwips = std::optional<int>;
// Registered so std::optional<int> can sit in a data column; an empty value means the part was
// left without a size.
Q_DECLARE_METATYPE(OptionalTwips)

class tst_BrowserLogic : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsInnerSize_data();
    void layoutFollowsInnerSize();
    void errorReportText_data();
    void errorReportText();
    void historyKeepsTenNewestFirst_data();
    void historyKeepsTenNewestFirst();
    void historyReadsNothingWithoutNewestEntry();
};

void tst_BrowserLogic::layoutFollowsInnerSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<OptionalTwips>("address");
    QTest::addColumn<OptionalTwips>("links");
    QTest::addColumn<OptionalTwips>("browserWidth");
    QTest::addColumn<OptionalTwips>("browserHeight");

    // Each size is the inner size less a fixed margin in twips: 11760 less 1060 gives the address
    // width 10700, less 1030 gives the links list 10730, less 100 gives the browser width 11660,
    // and 5910 less 965 gives the browser height 4945.
    QTest::newRow("design size") << 11760 << 5910 << OptionalTwips(10700) << OptionalTwips(10730)
                                 << OptionalTwips(11660) << OptionalTwips(4945);
    // At exactly 1060 by 965 the address width and the browser height come to zero and are still
    // set; a zero is kept, and only a negative result is dropped.
    QTest::newRow("just wide enough") << 1060 << 965 << OptionalTwips(0) << OptionalTwips(30) << OptionalTwips(960)
                                      << OptionalTwips(0);
    // One twip short: 1000 less 1060 and 1000 less 1030 are negative, so both lists are dropped
    // while the browser keeps 900; 964 less 965 drops the height.
    QTest::newRow("too narrow for the lists")
        << 1000 << 964 << OptionalTwips() << OptionalTwips() << OptionalTwips(900) << OptionalTwips();
    QTest::newRow("nothing left") << 50 << 0 << OptionalTwips() << OptionalTwips() << OptionalTwips()
                                  << OptionalTwips();
}

void tst_BrowserLogic::layoutFollowsInnerSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(OptionalTwips, address);
    QFETCH(OptionalTwips, links);
    QFETCH(OptionalTwips, browserWidth);
    QFETCH(OptionalTwips, browserHeight);

    const BrowserLayout layout = BrowserLayout::forInnerSize(width, height);
    QCOMPARE(layout.addressWidth, address);
    QCOMPARE(layout.linksListWidth, links);
    QCOMPARE(layout.browserWidth, browserWidth);
    QCOMPARE(layout.browserHeight, browserHeight);
}

void tst_BrowserLogic::errorReportText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");

    // The report is the message, a CR LF pair, the number, five spaces and then the description.
    QTest::newRow("print") << "mnuLinkPrintHTMLDoc_Click" << 482 << "Printer error"
                           << "mnuLinkPrintHTMLDoc_Click\r\n482     Printer error";
    // A negative number keeps its minus sign and its full width.
    QTest::newRow("negative number") << "OutlookLogon" << -2147221005 << "Invalid class string"
                                     << "OutlookLogon\r\n-2147221005     Invalid class string";
    // With every part empty the line break and the five spaces are still there.
    QTest::newRow("empty parts") << "" << 0 << ""
                                 << "\r\n0     ";
}

void tst_BrowserLogic::errorReportText()
{
    QFETCH(QString, message);
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(QString, text);
    QCOMPARE(::errorReportText(message, {number, description}), text);
}

void tst_BrowserLogic::historyKeepsTenNewestFirst_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("read");

    // Eleven addresses written 1 to 11 read back as 11 down to 2: once ten are kept, the oldest
    // one falls out.
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.append(QStringLiteral("http://host/%1").arg(i));
    QStringList lastTenNewestFirst;
    for (int i = 11; i >= 2; --i)
        lastTenNewestFirst.append(QStringLiteral("http://host/%1").arg(i));

    QTest::newRow("one") << QStringList{"a.example"} << QStringList{"a.example"};
    QTest::newRow("eleven") << eleven << lastTenNewestFirst;
    // Duplicates are not merged, and blank or all-space addresses are not stored; every other
    // address keeps its spaces and ampersands unchanged.
    QTest::newRow("same twice") << QStringList{"a", "b", "b"} << QStringList{"b", "b", "a"};
    QTest::newRow("blank ones skipped") << QStringList{"a", "   ", "", "b"} << QStringList{"b", "a"};
    QTest::newRow("spaces and ampersand kept")
        << QStringList{"  lead.example ", "x.example/?a=1&b=2"} << QStringList{"x.example/?a=1&b=2", "  lead.example "};
}

void tst_BrowserLogic::historyKeepsTenNewestFirst()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, read);

    TestSupport::ScopedConfigHome config;
    for (const QString &address : written)
        RecentUrls::write(address);
    QCOMPARE(RecentUrls::read(), read);
    // The settings section holds exactly one key per address read back, so no stale key is left
    // beside the list.
    QCOMPARE(SettingsStore::all(QLatin1String(RecentUrls::Application), QLatin1String(RecentUrls::Section)).size(),
             read.size());
}

void tst_BrowserLogic::historyReadsNothingWithoutNewestEntry()
{
    TestSupport::ScopedConfigHome config;
    // An empty store reads as no list at all, not as an empty list.
    QCOMPARE(RecentUrls::read(), std::nullopt);
    const QString application = QLatin1String(RecentUrls::Application);
    const QString section = QLatin1String(RecentUrls::Section);
    // An older entry without the newest one still reads as nothing: reading needs URLHistory1 to
    // exist before it returns anything.
    QVERIFY(SettingsStore::save(application, section, QStringLiteral("URLHistory2"), QStringLiteral("older")));
    QCOMPARE(RecentUrls::read(), std::nullopt);
    QVERIFY(SettingsStore::save(application, section, QStringLiteral("URLHistory1"), QStringLiteral("newest")));
    // Key-creation order, not number order.
    QCOMPARE(RecentUrls::read(), (QStringList{"older", "newest"}));
}

QTEST_MAIN(tst_BrowserLogic)
#include "tst_browserlogic.moc"
