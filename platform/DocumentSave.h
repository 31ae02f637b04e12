#pragma once

#include "platform/DurableSave.h"

#include <QByteArrayList>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QTextDocument;
class RtfStepWriter;

// Saves a large document without holding up the window. RTF is written a
// paragraph or a table at a time between events; the bytes then go to the
// file on a worker thread through DurableSave, which can be called off until
// the new file takes the old one's place. Whatever ends the save short, the
// file keeps its old content.
class DocumentSave : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Saved, Failed, Cancelled };

    // The document as RTF. It must outlive the save; when it changes before
    // it is all written, its writing starts over.
    DocumentSave(const QString &path, QTextDocument *rtfOf, QObject *parent = nullptr);
    // The bytes that encode makes on the worker thread.
    DocumentSave(const QString &path, std::function<QByteArray()> encode, QObject *parent = nullptr);
    ~DocumentSave() override;

    // Starts; the file is written only once earlier is over, so that two
    // writes never go to one file at the same time.
    void start(const QFuture<DurableSave::Outcome> &earlier = {});
    // Ends the save at once, with the old file kept, unless the new file is
    // already taking its place: then it ends as it would have.
    void cancel();
    // Does what is left without waiting for events, for when no event loop
    // runs any more (the program is ending).
    void finishNow();

    QString path() const { return m_path; }
    bool isFinished() const { return m_finished; }
    Outcome outcome() const { return m_outcome; }
    // Why a failed save failed, in the system's words.
    QString reason() const { return m_reason; }
    int percent() const { return m_percent; }
    // Whether the document changed after its content for the file was made.
    bool documentChangedSince() const { return m_changedSince; }
    // The write to the file, also when the save was cancelled while it ran.
    QFuture<DurableSave::Outcome> writing() const { return m_writing.future(); }

signals:
    void progressChanged(int percent);
    void finished();

private:
    void nextStep();
    void renderStep();
    void writeRendered();
    void restartRendering();
    void noteDocumentChange();
    void startWriting(std::function<QByteArrayList()> make);
    void followWriting();
    void writingEnded();
    void setPercent(int percent);
    void finish(Outcome outcome, const QString &reason = {});

    struct Shared;

    QString m_path;
    QPointer<QTextDocument> m_document;
    std::function<QByteArray()> m_encode;
    QFuture<DurableSave::Outcome> m_earlier;
    std::unique_ptr<RtfStepWriter> m_writer;
    QByteArrayList m_parts;
    std::shared_ptr<Shared> m_shared;
    QFutureWatcher<DurableSave::Outcome> m_writing;
    QTimer m_progress;
    int m_writeShareStart = 0;
    int m_percent = -1;
    bool m_finished = false;
    bool m_changedSince = false;
    Outcome m_outcome = Outcome::Failed;
    QString m_reason;
};
