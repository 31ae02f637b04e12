#include "platform/FontFamilies.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class tst_FontFamilies : public QObject
{
    Q_OBJECT

private slots:
    void plainName_data();
    void plainName();
    void installedFamiliesArePlainSortedAndOnce();
    void defaultSansIsAnInstalledTextFamily();
};

void tst_FontFamilies::plainName_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("plain");
    QTest::newRow("foundry") << "Nimbus Sans [urw]"
                             << "Nimbus Sans";
    QTest::newRow("unknown foundry") << "C059 [UKWN]"
                                     << "C059";
    QTest::newRow("plain") << "DejaVu Sans"
                           << "DejaVu Sans";
    QTest::newRow("bracket inside the name") << "Font [x] Mono"
                                             << "Font [x] Mono";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_FontFamilies::plainName()
{
    QFETCH(QString, family);
    QFETCH(QString, plain);
    QCOMPARE(FontFamilies::plainName(family), plain);
}

void tst_FontFamilies::installedFamiliesArePlainSortedAndOnce()
{
    const QStringList families = FontFamilies::installed();
    QVERIFY(!families.isEmpty());
    for (int i = 0; i < families.size(); ++i) {
        const QString &family = families.at(i);
        QVERIFY2(!family.endsWith(u']'), qPrintable(family));
        if (i > 0)
            QVERIFY2(families.at(i - 1).compare(family, Qt::CaseInsensitive) < 0, qPrintable(family));
        // Each plain name still finds its installed family.
        QCOMPARE(FontFamilies::plainName(QFontInfo(QFont(family)).family()), family);
    }
    // Every family Qt knows is in the list, under its plain name or as the family it stands for.
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const QString resolved = FontFamilies::plainName(QFontInfo(QFont(family)).family());
        QVERIFY2(families.contains(FontFamilies::plainName(family)) || families.contains(resolved), qPrintable(family));
    }
}

void tst_FontFamilies::defaultSansIsAnInstalledTextFamily()
{
    const QString sans = FontFamilies::defaultSans();
    QVERIFY(FontFamilies::installed().contains(sans));
    QVERIFY(QFontDatabase::writingSystems(sans).contains(QFontDatabase::Latin));
    QVERIFY(!QFontDatabase::isFixedPitch(sans));
}

QTEST_MAIN(tst_FontFamilies)
#include "tst_fontfamilies.moc"
