/*
 * Saves one page download. start asks where to save, then the constructor sends the engine's
 * writing to the partial name and accepts the request. Byte counts are passed on through progress.
 * onStateChanged moves the finished file to the chosen name, or removes the partial file on cancel
 * or failure. end emits finished exactly once and schedules deletion.
 */
#include "webengine/WebDownload.h"

#include "platform/CommonDialog.h"
#include "webengine/WebPageAnswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <system_error>

WebDownload *WebDownload::start(QWebEngineDownloadRequest *request, QWidget *owner)
{
    // The suggested name passes through safeFileName before it is offered.
    const QString name = WebPageAnswers::safeFileName(request->suggestedFileName());
    const QString folder = WebPageAnswers::downloadFolder();
    CommonDialog dialog(owner);
    dialog.setDialogTitle(QLatin1String(SaveTitle));
    dialog.setInitDir(folder);
    dialog.setFileName(QDir(folder).filePath(name));
    dialog.setFlags(CommonDialog::FileOverwritePrompt);
    // The dialog runs its own event loop, in which the page may go away.
    QPointer<QWebEngineDownloadRequest> guard(request);
    // When the page went away during the dialog, there is no request left to cancel.
    if (!dialog.showSave() || !guard) {
        if (guard)
            request->cancel();
        return nullptr;
    }
    return new WebDownload(request, QFileInfo(dialog.fileName()).absoluteFilePath(), owner);
}

WebDownload::WebDownload(QWebEngineDownloadRequest *request, const QString &finalPath, QWidget *owner)
    : QObject(owner)
    , m_request(request)
    , m_finalPath(finalPath)
    , m_partialPath(WebPageAnswers::partialPath(finalPath))
    , m_owner(owner)
{
    const QFileInfo partial(m_partialPath);
    // Set before accept, so the engine writes straight to the partial path.
    request->setDownloadDirectory(partial.absolutePath());
    request->setDownloadFileName(partial.fileName());
    const auto report = [this] { emit progress(m_request->receivedBytes(), m_request->totalBytes()); };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, report);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, report);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, &WebDownload::onStateChanged);
    // Still gives one finished signal when the request vanishes in the middle of the transfer.
    connect(request, &QObject::destroyed, this, [this] { end(false); });
    request->accept();
}

QString WebDownload::statusText() const
{
    if (!m_request)
        return QString();
    return WebPageAnswers::downloadProgressText(QFileInfo(m_finalPath).fileName(), m_request->receivedBytes(),
                                                m_request->totalBytes());
}

void WebDownload::cancel()
{
    // A request that has finished is left alone.
    if (m_request && !m_request->isFinished())
        m_request->cancel();
}

void WebDownload::onStateChanged(QWebEngineDownloadRequest::DownloadState state)
{
    switch (state) {
    case QWebEngineDownloadRequest::DownloadCompleted: {
        QString error;
        if (moveToFinalName(&error))
            end(true);
        else
            fail(error);
        break;
    }
    case QWebEngineDownloadRequest::DownloadCancelled:
        // A cancel leaves no partial file behind.
        removePartialFile();
        end(false);
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        fail(m_request->interruptReasonString());
        break;
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
        break;
    }
}

bool WebDownload::moveToFinalName(QString *error)
{
    // The path the engine wrote to, read back from the request.
    const QString written = QDir(m_request->downloadDirectory()).filePath(m_request->downloadFileName());
    std::error_code failure;
    // rename() replaces the old file in one step, so the name never holds half a file.
    std::filesystem::rename(QFile::encodeName(written).toStdString(), QFile::encodeName(m_finalPath).toStdString(),
                            failure);
    if (failure)
        *error = QString::fromLocal8Bit(failure.message());
    return !failure;
}

void WebDownload::removePartialFile()
{
    // Removes both the engine's path and the computed partial path, in case they differ.
    if (m_request)
        QFile::remove(QDir(m_request->downloadDirectory()).filePath(m_request->downloadFileName()));
    QFile::remove(m_partialPath);
}

void WebDownload::fail(const QString &reason)
{
    // Taken into locals because end() schedules this object's deletion before the box runs.
    const QPointer<QWidget> owner = m_owner;
    const QString text = WebPageAnswers::downloadFailedText(QFileInfo(m_finalPath).fileName(), reason);
    removePartialFile();
    // Ended before the message, so that the window's caption and Stop no
    // longer count it while the box is open.
    end(false);
    QMessageBox::warning(owner, QLatin1String(WebPageAnswers::DownloadTitle), text);
}

void WebDownload::end(bool complete)
{
    // Completion and the request's destruction can both arrive here; only the first call counts.
    if (m_ended)
        return;
    m_ended = true;
    // No further progress or state signals reach a download that has ended.
    if (m_request)
        m_request->disconnect(this);
    emit finished(complete);
    deleteLater();
}
