#pragma once

#include "platform/PlainTextFile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTextDocument;

// Reads a document file (RTF, or plain text as it is written) into a
// QTextDocument of its own on a worker thread, so that a large file never
// holds up the window's thread. The new document has no layout yet: whoever
// shows it lays it out. One load at a time; starting another cancels it.
class DocumentLoader : public QObject
{
    Q_OBJECT

public:
    // What the finished document was read from.
    struct Result
    {
        bool rtf = false;
        PlainTextFile textFile; // how a plain-text file is written back
    };

    explicit DocumentLoader(QObject *parent = nullptr);
    // Cancels a load on its way; the worker lets go of it on its own.
    ~DocumentLoader() override;

    // Qt lays a document out in fixed-point pixels that overflow past about
    // 33 million: a taller document would hang the window that shows it.
    static constexpr double MaxShownHeight = 24e6;
    // Why such a document is not shown.
    static constexpr auto TooLongMessage = "El documento es demasiado largo para mostrarlo.";

    // Reads path into a document set up as like is (font, margins, text
    // options). A document that would be laid out taller than MaxShownHeight
    // at textWidth fails with TooLongMessage. The page a plain-text document
    // is written for is the receiver's to give, on its own thread: asking
    // the printer is no work for this one.
    void start(const QString &path, const QTextDocument *like, double textWidth);

    // The height document is at least laid out to at textWidth pixels: each
    // paragraph's characters in lines of its font, wrapped at the width, or
    // its pictures, whichever is taller.
    static double estimatedHeight(const QTextDocument *document, double textWidth);
    // Stops the load: nothing is handed over and no signal follows.
    void cancel();
    bool isRunning() const { return bool(m_job); }
    // How much of the file has been read, in thousandths.
    int progress() const;

signals:
    void progressChanged(int permille);
    // The document is the receiver's, living in the receiver's thread.
    void loaded(QTextDocument *document, const DocumentLoader::Result &result);
    // The file could not be read; reason is the system's, in its words.
    void failed(const QString &reason);

private:
    struct Job;
    static void run(const std::shared_ptr<Job> &job);
    static bool readPlainText(Job &job, QByteArray data, QTextDocument *document);
    void poll();

    std::shared_ptr<Job> m_job;
    QTimer m_poll;
    int m_lastProgress = -1;
};
