#pragma once

#include <QObject>
#include <QPointer>
#include <QWebEngineDownloadRequest>

class QWidget;

// One file that a page sends to be saved. The file is written under a
// hidden name beside the chosen one and takes the chosen name only once it
// is complete; a cancelled or failed download leaves nothing behind.
class WebDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr auto SaveTitle = "Guardar como...";

    // Asks the user where to save the file; nullptr when the user declines,
    // and then the request is cancelled.
    static WebDownload *start(QWebEngineDownloadRequest *request, QWidget *owner);

    void cancel();
    QString finalPath() const { return m_finalPath; }
    QString statusText() const;
    qint64 receivedBytes() const { return m_request ? m_request->receivedBytes() : 0; }
    qint64 totalBytes() const { return m_request ? m_request->totalBytes() : 0; }

signals:
    void progress(qint64 received, qint64 total);
    // Comes once, complete or not; the object deletes itself afterwards.
    void finished(bool complete);

private:
    WebDownload(QWebEngineDownloadRequest *request, const QString &finalPath, QWidget *owner);

    void onStateChanged(QWebEngineDownloadRequest::DownloadState state);
    bool moveToFinalName(QString *error);
    void removePartialFile();
    void fail(const QString &reason);
    void end(bool complete);

    QPointer<QWebEngineDownloadRequest> m_request;
    QString m_finalPath;
    QString m_partialPath;
    QPointer<QWidget> m_owner;
    bool m_ended = false;
};
