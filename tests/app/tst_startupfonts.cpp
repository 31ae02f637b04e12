// The splash asks for the classic interface font names; once the program
// has started they must come out in the sans family nearest them in width,
// as the user sees them on the splash.
#include "app/Main.h"
#include "app/frmMain.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QtTest>

namespace {

// Notes the family each label of the splash is painted in.
class PaintedFamilies : public QObject
{
public:
    // Keyed by the label's object name; a label painted more than once keeps the family of its
    // last paint.
    QHash<QString, QString> families;

    // Only records and never consumes: returning false lets every event, paints included, reach
    // its target as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        // The window check keeps labels of other windows that paint while the program starts out
        // of the table.
        if (label && event->type() == QEvent::Paint && label->window()->objectName() == QLatin1String("frmSplash"))
            families.insert(label->objectName(), QFontInfo(label->font()).family());
        return false;
    }
};

} // namespace

class tst_StartupFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void classicNamesShowInTheirNearestFamily_data();
    void classicNamesShowInTheirNearestFamily();
    void classicNamesResolveAfterStartUp_data();
    void classicNamesResolveAfterStartUp();

private:
    // Gives the program a configuration folder of its own for the run of this test.
    TestSupport::ScopedConfigHome m_config;
    PaintedFamilies m_painted;
    QPointer<frmMain> m_mainWindow;
};

void tst_StartupFonts::initTestCase()
{
    // The filter watches the whole application only while Main() runs, so the table holds what the
    // splash painted during start-up and nothing painted later.
    qApp->installEventFilter(&m_painted);
    m_mainWindow = Main();
    qApp->removeEventFilter(&m_painted);
    QVERIFY(m_mainWindow);
}

void tst_StartupFonts::cleanupTestCase()
{
    m_mainWindow->close();
}

void tst_StartupFonts::classicNamesShowInTheirNearestFamily_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("family");
    QTest::newRow("MS Sans Serif, company") << "lblCompanyProduct"
                                            << "Liberation Sans";
    QTest::newRow("MS Sans Serif, version") << "lblVersion"
                                            << "Liberation Sans";
    QTest::newRow("Times New Roman, product") << "lblProductName"
                                              << "Liberation Serif";
}

void tst_StartupFonts::classicNamesShowInTheirNearestFamily()
{
    QFETCH(QString, label);
    QFETCH(QString, family);
    // Fails with the label's name when the splash never painted it, rather than comparing against
    // an empty family.
    QVERIFY2(m_painted.families.contains(label), qPrintable(label));
    QCOMPARE(m_painted.families.value(label), family);
}

void tst_StartupFonts::classicNamesResolveAfterStartUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif";
    QTest::newRow("System") << "System";
}

void tst_StartupFonts::classicNamesResolveAfterStartUp()
{
    QFETCH(QString, name);
    // Runs after start-up, so it checks the substitution still in force for any later font, not
    // only the one the splash used.
    QCOMPARE(QFontInfo(QFont(name)).family(), QStringLiteral("Liberation Sans"));
}

QTEST_MAIN(tst_StartupFonts)
#include "tst_startupfonts.moc"
