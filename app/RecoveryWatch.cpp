/*
 * Keeps a crash copy of one window's text in RecoveryStore. A change starts the single-shot m_due
 * timer; its timeout renders the committed document a slice at a time through DocumentPieces, then
 * writes the entry on a worker thread through QtConcurrent, with m_writer watching the result.
 * m_preparing and m_writeAgain allow one preparation or write at a time, and a change during one
 * is taken up when the write finishes. When the document turns unmodified or the window is
 * destroyed, the entry is removed. finished is emitted once the window is gone and no write is
 * running.
 */
#include "app/RecoveryWatch.h"

#include "editor/frmDocument.h"
#include "platform/DocumentPieces.h"
#include "platform/RichTextBox.h"
#include "rtf/RtfWriter.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QUuid>
#include <QtConcurrent>

namespace {

// How long one step of preparing a copy may hold the window's thread.
constexpr int StepBudgetMs = 8;

} // namespace

RecoveryWatch::RecoveryWatch(QWidget *window, RichTextBox *text, Kind kind, const QString &sessionPath, int delayMs,
                             QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_text(text)
    , m_kind(kind)
    , m_session(sessionPath)
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Single-shot and started only when not already active, so the delay counts from the first
    // change after the last write, not from the latest keystroke.
    m_due.setSingleShot(true);
    m_due.setInterval(delayMs);
    connect(&m_due, &QTimer::timeout, this, &RecoveryWatch::prepare);
    connect(&m_writer, &QFutureWatcher<QString>::finished, this, &RecoveryWatch::writeFinished);
    watchDocument();
    // A file loaded in the background brings a document of its own.
    connect(text, &RichTextBox::documentReplaced, this, [this] {
        // The old document's connections to this watch are cut and its pieces deleted, because
        // they render the replaced document.
        if (m_document)
            m_document->disconnect(this);
        delete m_pieces;
        m_pieces = nullptr;
        watchDocument();
        // A freshly loaded, unmodified document needs no copy, so any earlier entry goes.
        if (m_document->isModified())
            noteChange();
        else
            removeEntry();
    });
    connect(window, &QObject::destroyed, this, [this] {
        // removeEntry skips the removal while a write runs; writeFinished then removes the entry
        // and emits finished.
        m_windowGone = true;
        removeEntry();
        if (isDone())
            emit finished(this);
    });
    noteChange();
}

void RecoveryWatch::watchDocument()
{
    m_document = m_text->committedDocument();
    connect(m_document, &QTextDocument::contentsChanged, this, &RecoveryWatch::noteChange);
    connect(m_document, &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (changed)
            noteChange();
        else
            removeEntry();
    });
}

RecoveryWatch::~RecoveryWatch()
{
    // m_writer is destroyed with this object, so a running write is waited for rather than left
    // unwatched.
    m_writer.waitForFinished();
}

bool RecoveryWatch::isRtf() const
{
    return m_kind == Kind::Document && m_text->fileFormat() == RichTextBox::RtfFormat;
}

void RecoveryWatch::noteChange()
{
    // m_text is a QPointer, so once the text box is deleted, no further write is scheduled.
    if (m_text && m_text->committedDocument()->isModified() && !m_due.isActive())
        m_due.start();
}

RecoveryEntry RecoveryWatch::describe() const
{
    RecoveryEntry entry;
    entry.id = m_id;
    entry.caption = m_window->windowTitle();
    entry.time = QDateTime::currentDateTime();
    entry.format = isRtf() ? QStringLiteral("rtf") : QStringLiteral("text");
    if (auto *document = qobject_cast<frmDocument *>(m_window.data())) {
        entry.kind = QLatin1String(DocumentKind);
        entry.path = document->filePath();
    } else {
        entry.kind = QLatin1String(EditorKind);
    }
    return entry;
}

DocumentPieces *RecoveryWatch::pieces()
{
    // A document saved as text under another name changes how it is kept.
    if (m_pieces && m_piecesRtf != isRtf()) {
        delete m_pieces;
        m_pieces = nullptr;
    }
    if (!m_pieces) {
        m_piecesRtf = isRtf();
        m_pieces = new DocumentPieces(
            m_text->committedDocument(),
            m_piecesRtf ? DocumentPieces::Render(qOverload<const QTextDocument *, int, int>(&RtfWriter::write))
                        : DocumentPieces::Render(&DocumentPieces::plainText),
            this);
    }
    return m_pieces;
}

void RecoveryWatch::prepare()
{
    if (!m_text || !m_window || !m_text->committedDocument()->isModified())
        return;
    // A change during preparation or a write only sets m_writeAgain; writeFinished starts the next
    // round.
    if (m_writer.isRunning() || m_preparing) {
        m_writeAgain = true;
        return;
    }
    m_preparing = true;
    prepareStep();
}

void RecoveryWatch::prepareStep()
{
    if (!m_text || !m_window || !m_text->committedDocument()->isModified()) {
        m_preparing = false;
        return;
    }
    QElapsedTimer step;
    step.start();
    // Pieces are rendered until the 8 ms budget is spent or renderNext has nothing more, so events
    // keep being handled between slices.
    while (step.elapsed() < StepBudgetMs && pieces()->renderNext()) { }
    // While the pieces are not current, the next slice is queued on a zero timer, to run after the
    // events already waiting.
    if (!pieces()->isCurrent()) {
        QTimer::singleShot(0, this, &RecoveryWatch::prepareStep);
        return;
    }
    m_preparing = false;
    writePieces();
}

void RecoveryWatch::writePieces()
{
    RecoveryEntry entry = describe();
    const QList<QByteArray> parts = pieces()->pieces();
    if (isRtf()) {
        entry.parts = parts;
        startWrite(entry);
    } else if (m_kind == Kind::HtmlEditor) {
        // HTML editor text is written as the joined pieces, without another encoding.
        startWrite(entry, [parts] { return parts.join(); });
    } else {
        // Encoded as the file will be saved, so the copy reads back the same way.
        startWrite(entry,
                   [parts, file = m_text->plainTextFile()] { return file.encode(QString::fromUtf8(parts.join())); });
    }
}

void RecoveryWatch::startWrite(const RecoveryEntry &entry, const std::function<QByteArray()> &encode)
{
    // The lambda captures copies of the session path, entry and encoder, so the worker thread
    // touches no member of this object.
    m_writer.setFuture(QtConcurrent::run([session = m_session, entry, encode] {
        if (!encode)
            return RecoveryStore::write(session, entry);
        RecoveryEntry encoded = entry;
        encoded.parts = {encode()};
        return RecoveryStore::write(session, encoded);
    }));
}

void RecoveryWatch::writeFinished()
{
    // Saved or closed while the copy was on its way: it is not wanted.
    if (m_windowGone || !m_text || !m_text->committedDocument()->isModified())
        removeEntry();
    if (isDone()) {
        emit finished(this);
        return;
    }
    if (m_writeAgain) {
        m_writeAgain = false;
        prepare();
    }
}

void RecoveryWatch::removeEntry()
{
    m_due.stop();
    m_writeAgain = false;
    // Removal waits for a running write to end; writeFinished then checks again and removes the
    // entry.
    if (!m_writer.isRunning())
        RecoveryStore::remove(m_session, m_id);
}

void RecoveryWatch::flush()
{
    // The first wait lets a running write end before a new one starts; the last keeps flush from
    // returning before the new copy is written.
    m_writer.waitForFinished();
    if (!m_text || !m_window || !m_text->committedDocument()->isModified())
        return;
    m_due.stop();
    m_writeAgain = false;
    m_preparing = false;
    // Every remaining piece is rendered at once instead of in timed slices, because flush writes
    // before it returns.
    pieces()->renderAll();
    writePieces();
    m_writer.waitForFinished();
}
