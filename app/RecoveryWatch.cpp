#include "app/RecoveryWatch.h"

#include "editor/DocumentFileCommands.h"
#include "platform/RichTextBox.h"
#include "rtf/RtfPieces.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QUuid>
#include <QtConcurrent>

namespace {

// How long one step of preparing an RTF copy may hold the window's thread.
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
    m_due.setSingleShot(true);
    m_due.setInterval(delayMs);
    connect(&m_due, &QTimer::timeout, this, &RecoveryWatch::prepare);
    connect(&m_writer, &QFutureWatcher<QString>::finished, this, &RecoveryWatch::writeFinished);
    QTextDocument *document = text->document();
    connect(document, &QTextDocument::contentsChanged, this, &RecoveryWatch::noteChange);
    connect(document, &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (changed)
            noteChange();
        else
            removeEntry();
    });
    connect(window, &QObject::destroyed, this, [this] {
        m_windowGone = true;
        removeEntry();
        if (isDone())
            emit finished(this);
    });
    noteChange();
}

RecoveryWatch::~RecoveryWatch()
{
    m_writer.waitForFinished();
}

bool RecoveryWatch::isRtf() const
{
    return m_kind == Kind::Document && m_text->fileFormat() == RichTextBox::RtfFormat;
}

void RecoveryWatch::noteChange()
{
    if (m_text && m_text->document()->isModified() && !m_due.isActive())
        m_due.start();
}

RecoveryEntry RecoveryWatch::describe() const
{
    RecoveryEntry entry;
    entry.id = m_id;
    entry.caption = m_window->windowTitle();
    entry.time = QDateTime::currentDateTime();
    entry.format = isRtf() ? QStringLiteral("rtf") : QStringLiteral("text");
    if (m_kind == Kind::Document) {
        entry.kind = QLatin1String(DocumentKind);
        if (!DocumentFileCommands::isUnnamed(entry.caption))
            entry.path = entry.caption;
    } else {
        entry.kind = QLatin1String(EditorKind);
    }
    return entry;
}

void RecoveryWatch::prepare()
{
    if (!m_text || !m_window || !m_text->document()->isModified())
        return;
    if (m_writer.isRunning() || m_preparing) {
        m_writeAgain = true;
        return;
    }
    if (m_kind == Kind::HtmlEditor) {
        startWrite(describe(), [text = m_text->text()] { return text.toUtf8(); });
        return;
    }
    if (!isRtf()) {
        // Encoded as the file will be saved, so the copy reads back the same way.
        startWrite(describe(),
                   [file = m_text->plainTextFile(), text = m_text->toPlainText()] { return file.encode(text); });
        return;
    }
    if (!m_pieces)
        m_pieces = new RtfPieces(m_text->document(), this);
    m_preparing = true;
    prepareStep();
}

void RecoveryWatch::prepareStep()
{
    if (!m_text || !m_window || !m_text->document()->isModified()) {
        m_preparing = false;
        return;
    }
    QElapsedTimer step;
    step.start();
    while (step.elapsed() < StepBudgetMs && m_pieces->renderNext()) { }
    if (!m_pieces->isCurrent()) {
        QTimer::singleShot(0, this, &RecoveryWatch::prepareStep);
        return;
    }
    m_preparing = false;
    RecoveryEntry entry = describe();
    entry.parts = m_pieces->pieces();
    startWrite(entry);
}

void RecoveryWatch::startWrite(const RecoveryEntry &entry, const std::function<QByteArray()> &encode)
{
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
    if (m_windowGone || !m_text || !m_text->document()->isModified())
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
    if (!m_writer.isRunning())
        RecoveryStore::remove(m_session, m_id);
}

void RecoveryWatch::flush()
{
    m_writer.waitForFinished();
    if (!m_text || !m_window || !m_text->document()->isModified())
        return;
    m_due.stop();
    m_writeAgain = false;
    if (isRtf()) {
        if (!m_pieces)
            m_pieces = new RtfPieces(m_text->document(), this);
        m_pieces->renderAll();
        m_preparing = false;
        RecoveryEntry entry = describe();
        entry.parts = m_pieces->pieces();
        startWrite(entry);
    } else {
        prepare();
    }
    m_writer.waitForFinished();
}
