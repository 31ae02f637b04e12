// Every file the program writes, on a disk that fails mid-way: the old file
// stays whole, nothing is left beside it, and where the program tells the
// user, the reason is the system's, in Spanish.
#include "browser/BackgroundColor.h"
#include "browser/FavoritesFile.h"
#include "htmledit/HtmlSourceFile.h"
#include "photos/basThumbs.h"
#include "platform/DurableSave.h"
#include "platform/RecoveryStore.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>

namespace {

using TestFiles::contentOf;

struct Attempt
{
    bool saved = false;
    // What the writer hands on to tell the user; empty for writers that
    // tell nobody.
    QString reason;
};

// A writer of the program, pointed at one file.
using Writer = std::function<Attempt(const QString &path)>;

Attempt writeDocument(const QString &path, bool asPlainText)
{
    RichTextBox box;
    box.setText(QString(30000, u'ñ'));
    const bool saved = asPlainText ? box.savePlainText(path) : box.saveFile(path);
    return {saved, box.fileError()};
}

Attempt addFavourite(const QString &path)
{
    QString reason;
    const bool saved = FavoritesFile::add(path, QStringLiteral("https://nueva.example/"),
                                          {QStringLiteral("https://vieja.example/")}, &reason)
                       == FavoritesFile::AddResult::Added;
    return {saved, reason};
}

Attempt deleteFavourite(const QString &path)
{
    QString reason;
    const QStringList left(3000, QStringLiteral("https://sigue.example/"));
    const bool saved = FavoritesFile::writeAfterDelete(path, left, &reason);
    return {saved, reason};
}

Attempt writeRecovery(const QString &path)
{
    RecoveryEntry entry;
    entry.id = QFileInfo(path).completeBaseName();
    entry.kind = QStringLiteral("document");
    entry.format = QStringLiteral("rtf");
    entry.time = QDateTime::currentDateTimeUtc();
    entry.parts = {QByteArray(40000, 'r')};
    const QString reason = RecoveryStore::write(QFileInfo(path).absolutePath(), entry);
    return {reason.isEmpty(), reason};
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class tst_FailedWrites : public QObject
{
    Q_OBJECT

private slots:
    void oldFileSurvivesAFailingDisk_data();
    void oldFileSurvivesAFailingDisk();
};

void tst_FailedWrites::oldFileSurvivesAFailingDisk_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("tellsWhy");

    QTest::newRow("favourites, add") << QStringLiteral("Favorites.txt") << Writer(addFavourite) << true;
    QTest::newRow("favourites, delete") << QStringLiteral("Favorites.txt") << Writer(deleteFavourite) << true;
    QTest::newRow("background colour") << QStringLiteral("bckcol.cfg") << Writer([](const QString &path) {
        return Attempt{BackgroundColor::save(path, QColor(255, 255, 255)), QString()};
    }) << false;
    QTest::newRow("document, rich text") << QStringLiteral("carta.rtf")
                                         << Writer([](const QString &path) { return writeDocument(path, false); })
                                         << true;
    QTest::newRow("document, plain text")
        << QStringLiteral("notas.txt") << Writer([](const QString &path) { return writeDocument(path, true); }) << true;
    QTest::newRow("HTML page") << QStringLiteral("pagina.html") << Writer([](const QString &path) {
        const QString error = HtmlSourceFile::write(path, HtmlSourceFile::format(QString(20000, u'h')));
        return Attempt{error.isEmpty(), error};
    }) << true;
    QTest::newRow("photo explorer settings") << QStringLiteral("tarvelin.ini") << Writer([](const QString &path) {
        return Attempt{
            basThumbs::WriteIni(QStringLiteral("Main"), QStringLiteral("Last Path"), QString(3000, u'c'), path) != 0,
            QString()};
    }) << false;
    QTest::newRow("settings store") << QStringLiteral("Tarvelin.ini") << Writer([](const QString &path) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/..")));
        return Attempt{SettingsStore::save(QStringLiteral("Tarvelin"), QStringLiteral("Settings"),
                                           QStringLiteral("MainLeft"), QString(3000, u'1')),
                       QString()};
    }) << false;
    QTest::newRow("recovered work") << QStringLiteral("doc1.entry") << Writer(writeRecovery) << true;
}

void tst_FailedWrites::oldFileSurvivesAFailingDisk()
{
    QFETCH(QString, fileName);
    QFETCH(Writer, writer);
    QFETCH(bool, tellsWhy);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The settings store keeps its file in a folder named after the program.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Tarvelin")));
    const QString folder = dir.filePath(QStringLiteral("Tarvelin"));
    const QString path = QDir(folder).filePath(fileName);

    // The old content as this writer would have left it; the favourites
    // file is there before the first address goes in.
    QFile empty(path);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(writer(path).saved);
    const QByteArray old = contentOf(path);
    QVERIFY(old.size() > 8);

    Attempt attempt;
    {
        // The disk fills up after a few bytes of the new file.
        DurableSave::SimulatedFailure failingDisk(8, ENOSPC);
        attempt = writer(path);
    }
    QVERIFY(!attempt.saved);
    if (tellsWhy)
        QCOMPARE(attempt.reason, QStringLiteral("No queda espacio en el disco"));
    QCOMPARE(contentOf(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{fileName});
}

QTEST_MAIN(tst_FailedWrites)
#include "tst_failedwrites.moc"
