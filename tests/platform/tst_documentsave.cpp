// A document save whose file is written on a worker thread: a cancel ends
// it at once even while the worker is busy, the worker then leaves the old
// file alone, and a later save to the file waits for an earlier write.
#include "platform/DocumentSave.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestFiles::contentOf;
using TestFiles::put;
using TestFiles::namesIn;

const QByteArray Old = "contenido anterior";

// Content that the worker makes only once the test lets it.
std::function<QByteArray()> heldBack(QSemaphore *gate, const QByteArray &content)
{
    return [gate, content] {
        gate->acquire();
        return content;
    };
}

} // namespace

class tst_DocumentSave : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void cancelWhileTheWorkerIsBusy();
    void laterSaveWaitsForTheEarlierWrite();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_DocumentSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_DocumentSave::cancelWhileTheWorkerIsBusy()
{
    const QString path = m_dir->filePath(QStringLiteral("carta.txt"));
    QVERIFY(put(path, Old));
    QSemaphore gate;
    DocumentSave save(path, heldBack(&gate, "contenido nuevo"));
    QSignalSpy finished(&save, &DocumentSave::finished);
    save.start();
    QVERIFY(!save.isFinished());

    save.cancel();

    // Ended at once, though the worker has not even made the content.
    QVERIFY(save.isFinished());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(save.outcome(), DocumentSave::Outcome::Cancelled);
    gate.release();
    QFuture<DurableSave::Outcome> writing = save.writing();
    writing.waitForFinished();
    QVERIFY(writing.result().cancelled);
    QCOMPARE(contentOf(path), Old);
    QCOMPARE(namesIn(m_dir->path()), QStringList{"carta.txt"});
    QCOMPARE(finished.size(), 1);
}

void tst_DocumentSave::laterSaveWaitsForTheEarlierWrite()
{
    const QString path = m_dir->filePath(QStringLiteral("carta.txt"));
    QVERIFY(put(path, Old));
    QSemaphore first;
    DocumentSave cancelled(path, heldBack(&first, "primero"));
    cancelled.start();
    cancelled.cancel();
    QSemaphore second(1);
    DocumentSave later(path, heldBack(&second, "segundo"));
    QSignalSpy finished(&later, &DocumentSave::finished);

    later.start(cancelled.writing());

    // The earlier worker still holds its content back, and the later one waits for it.
    QVERIFY(!finished.wait(300));
    QVERIFY(!later.isFinished());
    QCOMPARE(contentOf(path), Old);
    first.release();
    QVERIFY(finished.wait(10000));
    QCOMPARE(later.outcome(), DocumentSave::Outcome::Saved);
    QCOMPARE(contentOf(path), QByteArray("segundo"));
    QCOMPARE(namesIn(m_dir->path()), QStringList{"carta.txt"});
}

QTEST_GUILESS_MAIN(tst_DocumentSave)
#include "tst_documentsave.moc"
