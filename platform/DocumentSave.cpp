#include "platform/DocumentSave.h"

#include "rtf/RtfWriter.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QtConcurrent>

#include <atomic>

namespace {

// How long one step of writing RTF may hold the window's thread.
constexpr int StepBudgetMs = 12;
// Writing the RTF is this much of an RTF save, the file the rest.
constexpr int RtfRenderPercent = 80;
// How often the window looks at how far the file has come.
constexpr int WriteProgressIntervalMs = 100;

} // namespace

// What the worker thread and the window's thread both hold: the write's
// control and its size, known once the worker has made the content.
struct DocumentSave::Shared
{
    DurableSave::Control control;
    std::atomic<qint64> total{0};
};

DocumentSave::DocumentSave(const QString &path, QTextDocument *rtfOf, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_document(rtfOf)
{
    connect(rtfOf, &QTextDocument::contentsChange, this, &DocumentSave::noteDocumentChange);
}

DocumentSave::DocumentSave(const QString &path, std::function<QByteArray()> encode, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_encode(std::move(encode))
{
}

DocumentSave::~DocumentSave() = default;

void DocumentSave::start(const QFuture<DurableSave::Outcome> &earlier)
{
    m_earlier = earlier;
    connect(&m_progress, &QTimer::timeout, this, &DocumentSave::followWriting);
    connect(&m_writing, &QFutureWatcher<DurableSave::Outcome>::finished, this, &DocumentSave::writingEnded);
    if (m_encode) {
        startWriting([encode = m_encode] { return QByteArrayList{encode()}; });
    } else {
        m_writeShareStart = RtfRenderPercent;
        restartRendering();
        nextStep();
    }
    // Last: whoever follows the progress may cancel at once.
    setPercent(0);
}

void DocumentSave::restartRendering()
{
    m_parts.clear();
    m_writer = std::make_unique<RtfStepWriter>(m_document.data());
}

void DocumentSave::noteDocumentChange()
{
    if (m_writer)
        restartRendering();
    else
        m_changedSince = true;
}

// Each step is a timer of its own: one that a slot holds in a loop of its
// own (waiting for this save, say) does not hold back the next.
void DocumentSave::nextStep()
{
    QTimer::singleShot(0, this, &DocumentSave::renderStep);
}

void DocumentSave::renderStep()
{
    if (m_finished || !m_writer)
        return;
    if (!m_document) {
        finish(Outcome::Failed);
        return;
    }
    QElapsedTimer step;
    step.start();
    while (step.elapsed() < StepBudgetMs && m_writer->writeNext()) { }
    m_parts.append(m_writer->takeBody());
    if (m_writer->atEnd()) {
        writeRendered();
        return;
    }
    nextStep();
    const int total = qMax(1, m_document->characterCount());
    // Last: a slot may wait here for the save to end.
    setPercent(int(qint64(RtfRenderPercent) * m_writer->position() / total));
}

void DocumentSave::writeRendered()
{
    m_parts.prepend(m_writer->header());
    m_parts.append(RtfStepWriter::Ending);
    m_writer.reset();
    startWriting([parts = std::exchange(m_parts, {})] { return parts; });
    setPercent(RtfRenderPercent);
}

void DocumentSave::startWriting(std::function<QByteArrayList()> make)
{
    m_shared = std::make_shared<Shared>();
    m_writing.setFuture(QtConcurrent::run([shared = m_shared, make, path = m_path, earlier = m_earlier] {
        QFuture<DurableSave::Outcome>(earlier).waitForFinished();
        const QByteArrayList parts = make();
        qint64 total = 0;
        for (const QByteArray &part : parts)
            total += part.size();
        shared->total = total;
        return DurableSave::write(path, parts, false, &shared->control);
    }));
    m_progress.start(WriteProgressIntervalMs);
}

void DocumentSave::followWriting()
{
    const qint64 total = m_shared->total.load();
    if (total > 0)
        setPercent(m_writeShareStart + int((100 - m_writeShareStart) * m_shared->control.written() / total));
}

void DocumentSave::writingEnded()
{
    if (m_finished)
        return;
    const DurableSave::Outcome written = m_writing.result();
    if (written.saved)
        finish(Outcome::Saved);
    else
        finish(written.cancelled ? Outcome::Cancelled : Outcome::Failed, written.reason);
}

void DocumentSave::cancel()
{
    if (m_finished)
        return;
    // Too late once the new file is taking the old one's place: the save ends
    // as it would have, in a moment.
    if (m_shared && !m_shared->control.cancel())
        return;
    finish(Outcome::Cancelled);
}

void DocumentSave::finishNow()
{
    if (m_finished)
        return;
    if (m_writer) {
        while (m_writer->writeNext()) { }
        m_parts.append(m_writer->takeBody());
        writeRendered();
    }
    m_writing.waitForFinished();
    writingEnded();
}

void DocumentSave::setPercent(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit progressChanged(percent);
}

void DocumentSave::finish(Outcome outcome, const QString &reason)
{
    m_finished = true;
    m_outcome = outcome;
    m_reason = reason;
    m_progress.stop();
    m_writer.reset();
    m_parts.clear();
    if (outcome == Outcome::Saved)
        setPercent(100);
    emit finished();
}
