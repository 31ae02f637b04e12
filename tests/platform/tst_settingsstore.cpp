/*
 * Checks SettingsStore, which keeps one INI file per application under a configuration home. Reads
 * fall back to a default, and saves keep section and key order, match names without case and
 * preserve lines they do not understand. Failures leave what is on disk as it was. init gives
 * every test a fresh ScopedConfigHome and cleanup drops it, so no test sees another's file.
 * fileBytes and writeFile go straight to the file path to set up or inspect exact bytes.
 */
#include "platform/IniDocument.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_SettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void absentValueGivesDefault();
    void keepsCreationOrderAndLiteralText();
    void fileLayout();
    void namesMatchWithoutCase();
    void readsFileWrittenBeforehand();
    void garbledFileReadsAsDefaults_data();
    void garbledFileReadsAsDefaults();
    void unwritablePlaceFailsWithoutDamage();
    void removeKey();
    void saveKeepsWhatItDoesNotKnow();

private:
    QByteArray fileBytes() const;
    void writeFile(const QByteArray &bytes);

    // Held in a unique_ptr so init and cleanup can create and destroy a new one around every test.
    std::unique_ptr<TestSupport::ScopedConfigHome> m_config;
};

void tst_SettingsStore::init()
{
    m_config = std::make_unique<TestSupport::ScopedConfigHome>();
}

void tst_SettingsStore::cleanup()
{
    m_config.reset();
}

QByteArray tst_SettingsStore::fileBytes() const
{
    QFile file(SettingsStore::filePath("App"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_SettingsStore::writeFile(const QByteArray &bytes)
{
    const QString path = SettingsStore::filePath("App");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void tst_SettingsStore::absentValueGivesDefault()
{
    // The file is App.ini inside an App folder under the config home, and a read must not create
    // it.
    QCOMPARE(SettingsStore::filePath("App"), m_config->path() + "/App/App.ini");
    QCOMPARE(SettingsStore::get("App", "S", "K", "dflt"), QStringLiteral("dflt"));
    QVERIFY(SettingsStore::all("App", "S").isEmpty());
    QVERIFY(!QFile::exists(SettingsStore::filePath("App")));
}

// Rewriting URL3 keeps its first place instead of moving it to the end, and values keep
// surrounding spaces, '=' and '&' as given.
void tst_SettingsStore::keepsCreationOrderAndLiteralText()
{
    QVERIFY(SettingsStore::save("App", "URL History", "URL3", "http://c/"));
    QVERIFY(SettingsStore::save("App", "URL History", "URL1", "  a=b & c  "));
    QVERIFY(SettingsStore::save("App", "Other", "x", "1"));
    QVERIFY(SettingsStore::save("App", "URL History", "URL3", "http://changed/"));
    QVERIFY(SettingsStore::save("App", "URL History", "URL2", "ñandú"));

    const QList<IniDocument::Entry> entries = SettingsStore::all("App", "URL History");
    QStringList keys;
    QStringList values;
    for (const IniDocument::Entry &entry : entries) {
        keys.append(entry.key);
        values.append(entry.value);
    }
    QCOMPARE(keys, QStringList({"URL3", "URL1", "URL2"}));
    QCOMPARE(values, QStringList({"http://changed/", "  a=b & c  ", "ñandú"}));
}

void tst_SettingsStore::fileLayout()
{
    SettingsStore::save("App", "URL History", " key ", "value with = sign ");
    SettingsStore::save("App", "Settings", "MainLeft", "-15");
    // A new file gets key=value lines with nothing trimmed or added and \n breaks.
    QCOMPARE(fileBytes(), QByteArray("[URL History]\n key =value with = sign \n[Settings]\nMainLeft=-15\n"));
    // No temporary file stays behind.
    QCOMPARE(QDir(m_config->path() + "/App").entryList(QDir::Files), QStringList({"App.ini"}));
}

void tst_SettingsStore::namesMatchWithoutCase()
{
    SettingsStore::save("App", "Settings", "MainLeft", "1");
    // The second save finds the section and key despite different case, so only one entry remains
    // and it holds 2.
    SettingsStore::save("App", "settings", "MAINLEFT", "2");
    QCOMPARE(SettingsStore::get("App", "SETTINGS", "mainleft"), QStringLiteral("2"));
    QCOMPARE(SettingsStore::all("App", "Settings").size(), 1);
}

void tst_SettingsStore::readsFileWrittenBeforehand()
{
    // A hand-written file with \r\n breaks and a blank line; the value after '=' comes back with
    // its leading spaces.
    writeFile("[Settings]\r\nMainLeft=300\r\nMainTop=  400\r\n\r\n[URL History]\nURL1=http://x/?a=1\n");
    QCOMPARE(SettingsStore::get("App", "Settings", "MainLeft"), QStringLiteral("300"));
    QCOMPARE(SettingsStore::get("App", "Settings", "MainTop"), QStringLiteral("  400"));
    QCOMPARE(SettingsStore::get("App", "URL History", "URL1"), QStringLiteral("http://x/?a=1"));
}

// Each row is a file the parser cannot read as meant; reads must give the default and a later save
// must still succeed.
void tst_SettingsStore::garbledFileReadsAsDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01[\x00]=\n", 10);
    QTest::newRow("keys before any section") << QByteArray("K=v\n=\n[\n");
    QTest::newRow("unterminated section") << QByteArray("[S\nK=v\n");
    // A single line of 1 << 20 bytes with no break.
    QTest::newRow("huge line") << QByteArray(1 << 20, 'x');
}

void tst_SettingsStore::garbledFileReadsAsDefaults()
{
    QFETCH(QByteArray, bytes);
    writeFile(bytes);
    QCOMPARE(SettingsStore::get("App", "S", "K", "dflt"), QStringLiteral("dflt"));
    // Saving into such a file keeps working.
    QVERIFY(SettingsStore::save("App", "S", "K", "v"));
    QCOMPARE(SettingsStore::get("App", "S", "K"), QStringLiteral("v"));
}

void tst_SettingsStore::unwritablePlaceFailsWithoutDamage()
{
    // A folder where the file should be: reads give defaults, saves report failure.
    QVERIFY(QDir().mkpath(SettingsStore::filePath("App")));
    QCOMPARE(SettingsStore::get("App", "S", "K", "dflt"), QStringLiteral("dflt"));
    QVERIFY(!SettingsStore::save("App", "S", "K", "v"));
    // The folder is still there after the failed save, so nothing was removed to make room for the
    // file.
    QVERIFY(QFileInfo(SettingsStore::filePath("App")).isDir());
}

void tst_SettingsStore::removeKey()
{
    SettingsStore::save("App", "S", "A", "1");
    SettingsStore::save("App", "S", "B", "2");
    // Removal matches "a" to "A", and a missing key returns false; the file then holds only B.
    QVERIFY(SettingsStore::remove("App", "S", "a"));
    QVERIFY(!SettingsStore::remove("App", "S", "missing"));
    QCOMPARE(fileBytes(), QByteArray("[S]\nB=2\n"));
}

void tst_SettingsStore::saveKeepsWhatItDoesNotKnow()
{
    // A comment line, a code page 1252 byte and a line without '=' must all survive a save. The
    // \r\n style is kept, and a new key goes to the end of its section, before the blank line.
    writeFile("; by hand\r\n[Settings]\r\nMainLeft=300\r\nNote=caf\xe9\r\n\r\n[Mine]\r\nno equals sign\r\n");
    QCOMPARE(SettingsStore::get("App", "Settings", "Note"), QStringLiteral("café"));
    QVERIFY(SettingsStore::save("App", "Settings", "MainLeft", "450"));
    QVERIFY(SettingsStore::save("App", "Settings", "MainTop", "15"));
    QCOMPARE(fileBytes(), QByteArray("; by hand\r\n[Settings]\r\nMainLeft=450\r\nNote=caf\xe9\r\nMainTop=15\r\n\r\n"
                                     "[Mine]\r\nno equals sign\r\n"));
}

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
