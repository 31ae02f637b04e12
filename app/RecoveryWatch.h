#pragma once

#include "platform/RecoveryStore.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class DocumentPieces;
class QTextDocument;
class RichTextBox;

// Keeps one window's copy in the recovery store current: a write is due
// WorkRecovery::WriteDelayMs after the first change since the last one, so
// at most that much typing is ever lost. The copy is prepared a piece at a
// time between events and written on a worker thread; the window's thread
// never waits for either.
class RecoveryWatch : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Document, HtmlEditor };
    static constexpr auto DocumentKind = "document";
    static constexpr auto EditorKind = "htmleditor";

    RecoveryWatch(QWidget *window, RichTextBox *text, Kind kind, const QString &sessionPath, int delayMs,
                  QObject *parent);
    // Waits for a write on its way; the copy stays as it is on disk.
    ~RecoveryWatch() override;

    // Writes now if a write is due, and waits until it is on disk.
    void flush();
    bool isDone() const { return m_windowGone && !m_writer.isRunning(); }

signals:
    void finished(RecoveryWatch *watch);

private:
    void watchDocument();
    void noteChange();
    void prepare();
    void prepareStep();
    DocumentPieces *pieces();
    void writePieces();
    // encode, when given, makes the content on the worker thread.
    void startWrite(const RecoveryEntry &entry, const std::function<QByteArray()> &encode = {});
    void writeFinished();
    void removeEntry();
    RecoveryEntry describe() const;
    bool isRtf() const;

    QPointer<QWidget> m_window;
    QPointer<RichTextBox> m_text;
    QPointer<QTextDocument> m_document;
    Kind m_kind;
    QString m_session;
    QString m_id;
    QTimer m_due;
    DocumentPieces *m_pieces = nullptr;
    bool m_piecesRtf = false;
    bool m_preparing = false;
    bool m_windowGone = false;
    bool m_writeAgain = false;
    QFutureWatcher<QString> m_writer;
};
