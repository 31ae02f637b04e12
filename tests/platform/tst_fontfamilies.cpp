/*
 * Checks how font family names are cleaned and chosen: a trailing foundry tag in brackets is
 * dropped from a name, the installed list holds each plain name once in case-insensitive order,
 * the default sans is an installed Latin text family, and a classic family name is mapped to an
 * installed family that stands in for it. Several expectations rest on the font packages named in
 * the comments being installed and fontconfig resolving names as they describe, so results follow
 * the machine's fonts.
 */
#include "platform/FontFamilies.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

class tst_FontFamilies : public QObject
{
    Q_OBJECT

private slots:
    void plainName_data();
    void plainName();
    void installedFamiliesArePlainSortedAndOnce();
    void defaultSansIsAnInstalledTextFamily();
    void defaultSansIsFontconfigsSansWhateverTheInterfaceFont_data();
    void defaultSansIsFontconfigsSansWhateverTheInterfaceFont();
    void classicNamesAskForTheirInstalledTwin_data();
    void classicNamesAskForTheirInstalledTwin();
};

// Only a bracketed tag at the very end of the name is removed, together with the space before it:
// a bracket in the middle stays, and an empty name stays empty.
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
    // The list is expected to be non-empty, so a machine with no usable fonts fails here rather
    // than passing every loop below vacuously.
    QVERIFY(!families.isEmpty());
    for (int i = 0; i < families.size(); ++i) {
        const QString &family = families.at(i);
        QVERIFY2(!family.endsWith(u']'), qPrintable(family));
        // The comparison must be strictly below zero, so two names that differ only in case count
        // as a duplicate and fail.
        if (i > 0)
            QVERIFY2(families.at(i - 1).compare(family, Qt::CaseInsensitive) < 0, qPrintable(family));
        // Each plain name still finds its installed family.
        QCOMPARE(FontFamilies::plainName(QFontInfo(QFont(family)).family()), family);
    }
    // Every family Qt knows is in the list, under its plain name or as the family it stands for.
    for (const QString &family : QFontDatabase::families()) {
        // Private families are skipped, since they are not expected in the list.
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // Some names Qt reports resolve to another family, so a family passes if either its own
        // plain name or the plain name it resolves to is listed.
        const QString resolved = FontFamilies::plainName(QFontInfo(QFont(family)).family());
        QVERIFY2(families.contains(FontFamilies::plainName(family)) || families.contains(resolved), qPrintable(family));
    }
}

void tst_FontFamilies::defaultSansIsAnInstalledTextFamily()
{
    const QString sans = FontFamilies::defaultSans();
    QVERIFY(FontFamilies::installed().contains(sans));
    // A sans for text must cover the Latin writing system and must not be fixed pitch, which rules
    // out a monospace family.
    QVERIFY(QFontDatabase::writingSystems(sans).contains(QFontDatabase::Latin));
    QVERIFY(!QFontDatabase::isFixedPitch(sans));
}

void tst_FontFamilies::defaultSansIsFontconfigsSansWhateverTheInterfaceFont_data()
{
    QTest::addColumn<QString>("interfaceFamily");
    QTest::addColumn<int>("interfacePoints");
    // An empty family leaves the application font as started, so this row checks the default with
    // no change.
    QTest::newRow("as started") << QString() << 0;
    QTest::newRow("serif interface") << "Liberation Serif" << 11;
    QTest::newRow("monospace interface") << "DejaVu Sans Mono" << 14;
}

void tst_FontFamilies::defaultSansIsFontconfigsSansWhateverTheInterfaceFont()
{
    QFETCH(QString, interfaceFamily);
    QFETCH(int, interfacePoints);
    const QFont started = QGuiApplication::font();
    if (!interfaceFamily.isEmpty())
        QGuiApplication::setFont(QFont(interfaceFamily, interfacePoints));
    const QString sans = FontFamilies::defaultSans();
    // The application font is put back before the comparison, so a failing row does not leave a
    // changed interface font for the rows after it.
    QGuiApplication::setFont(started);
    // fonts-dejavu-core is installed, and fontconfig's sans-serif is DejaVu Sans.
    QCOMPARE(sans, QStringLiteral("DejaVu Sans"));
}

void tst_FontFamilies::classicNamesAskForTheirInstalledTwin_data()
{
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QString>("asked");
    // Whether fontconfig's own matching of the classic name ends at the same family.
    QTest::addColumn<bool>("fontconfigAgrees");
    // fonts-liberation and fonts-dejavu-core are installed, the classic families not.
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif" << true;
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans" << true;
    QTest::newRow("Courier New") << "Courier New"
                                 << "Liberation Mono" << true;
    QTest::newRow("Verdana") << "Verdana"
                             << "DejaVu Sans" << true;
    // fontconfig knows no twin for it; Liberation Sans is the nearest in width.
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans" << false;
    QTest::newRow("installed family") << "DejaVu Sans Mono"
                                      << "DejaVu Sans Mono" << true;
    QTest::newRow("unknown family") << "Tipo Inventado"
                                    << "Tipo Inventado" << false;
}

void tst_FontFamilies::classicNamesAskForTheirInstalledTwin()
{
    QFETCH(QString, classic);
    QFETCH(QString, asked);
    QFETCH(bool, fontconfigAgrees);
    // The nearest installed family is checked on its own; Qt's own resolution of the classic name
    // is then compared only where the row says fontconfig reaches the same family.
    QCOMPARE(FontFamilies::nearestInstalled(classic), asked);
    if (fontconfigAgrees)
        QCOMPARE(QFontInfo(QFont(classic)).family(), asked);
}

// The full application main is used because these tests read the font database and set the
// application font, which need a GUI application.
QTEST_MAIN(tst_FontFamilies)
#include "tst_fontfamilies.moc"
