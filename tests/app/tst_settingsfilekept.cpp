/*
 * Checks that closing the main window rewrites its settings file only where the placement changed.
 * Each row writes a settings file by hand, then shows the window, moves it if asked to, closes it,
 * and compares the file byte for byte, also checking that no other file is left beside it. The
 * rows cover CRLF line ends with a comment, a non-ASCII owner name and a line without an equals
 * sign, and LF line ends with no final line break.
 */
#include "app/frmMain.h"
#include "platform/SettingsStore.h"
#include "platform/Units.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The main window stores its placement in a file the user may have edited:
// closing it must change the placement values and nothing else.
class tst_SettingsFileKept : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void closingKeepsTheFileAsWritten_data();
    void closingKeepsTheFileAsWritten();

private:
    // Gives each test its own settings location, made in init and removed in cleanup.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
};

void tst_SettingsFileKept::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
}

void tst_SettingsFileKept::cleanup()
{
    m_config.reset();
}

void tst_SettingsFileKept::closingKeepsTheFileAsWritten_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<QByteArray>("after");

    const QByteArray crlfWindows1252 =
        "; my placement\r\n[Settings]\r\nMainLeft=300\r\nMainTop=450\r\nMainWidth=9000\r\n"
        "MainHeight=6000\r\nOwner=Jos\xe9\r\n\r\n[Mine]\r\nno equals sign here\r\n";
    QTest::newRow("unmoved: not a byte changes") << crlfWindows1252 << QPoint() << crlfWindows1252;
    QByteArray moved = crlfWindows1252;
    // The left edge is stored in twips, so a 20 pixel move adds Units::toTwips(20) to 300, while
    // top, width and height stay as written.
    const QByteArray movedLeft = "MainLeft=" + QByteArray::number(300 + Units::toTwips(20));
    moved.replace("MainLeft=300", movedLeft);
    QTest::newRow("moved: only the left edge changes") << crlfWindows1252 << QPoint(20, 0) << moved;
    const QByteArray lfUtf8NoFinalBreak = "[Settings]\n# sizes in twips\nMainLeft=300\nMainTop=450\nMainWidth=9000\n"
                                          "MainHeight=6000\nOwner=Jos\xc3\xa9";
    QTest::newRow("utf-8 without final line break") << lfUtf8NoFinalBreak << QPoint() << lfUtf8NoFinalBreak;
}

void tst_SettingsFileKept::closingKeepsTheFileAsWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QPoint, moveBy);
    QFETCH(QByteArray, after);

    const QString path = SettingsStore::filePath(QStringLiteral("Tarvelin"));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // Inside its own scope, so the file is closed and flushed before the window reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QPointer<frmMain> window = new frmMain;
    window->load();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (!moveBy.isNull())
        window->move(window->pos() + moveBy);
    QVERIFY(window->close());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
    // Only the settings file itself, so no temporary or backup file is left beside it.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("Tarvelin.ini")}));
    // Handles pending deleteLater requests before cleanup removes the settings location.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(tst_SettingsFileKept)
#include "tst_settingsfilekept.moc"
