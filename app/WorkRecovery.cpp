/*
 * Keeps copies of the unsaved work of document and HTML editor windows, and offers back the copies
 * a previous run left behind. The constructor opens the store. If that works, it gives each
 * existing and each later child window one RecoveryWatch, kept in m_watches and deleted here. The
 * destructor and the post routine close the store cleanly. After an end at once, keepIfEndedAtOnce
 * writes every copy and sets m_kept, so neither of them touches the store. offerOrphans takes the
 * old copies, restores them into windows if the user agrees, flushes them into this session and
 * then discards the old ones.
 */
#include "app/WorkRecovery.h"

#include "app/ChildWindowCommands.h"
#include "app/RecoveryWatch.h"
#include "app/frmMain.h"
#include "editor/frmDocument.h"
#include "htmledit/frmEditor.h"
#include "platform/ProgramEnd.h"
#include "platform/RichTextBox.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace {

// The latest instance whose store opened. The static post routine has no object, so it reaches the
// instance through this pointer; the destructor clears it, so a routine that runs later does
// nothing.
WorkRecovery *activeRecovery = nullptr;

} // namespace

WorkRecovery::WorkRecovery(frmMain *mainWindow, const QString &root)
    : QObject(mainWindow)
    , m_main(mainWindow)
    , m_store(root)
{
    // Without a folder of its own the program runs on, only without copies.
    if (!m_store.open())
        return;
    // Windows added later arrive through childAdded, and windows already open are watched by the
    // loop, so each child gets a watch.
    connect(mainWindow, &frmMain::childAdded, this, &WorkRecovery::watch);
    for (QMdiSubWindow *sub : mainWindow->mdiArea()->subWindowList())
        watch(sub->widget());
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WorkRecovery::keepIfEndedAtOnce);
    // The routine is registered only when no instance is active, so a second live instance reuses
    // the same routine.
    if (!activeRecovery)
        qAddPostRoutine(&WorkRecovery::endOfProcess);
    activeRecovery = this;
}

WorkRecovery::~WorkRecovery()
{
    if (activeRecovery == this)
        activeRecovery = nullptr;
    // Kept copies must survive: the watches are already deleted, and the store is left open for
    // the next start to find as orphans.
    if (m_kept)
        return;
    qDeleteAll(m_watches);
    m_store.closeCleanly();
}

void WorkRecovery::keepIfEndedAtOnce()
{
    // On any other end this does nothing, and the destructor or the post routine close the store
    // normally.
    if (!ProgramEnd::endedAtOnce())
        return;
    // Changes made less than WriteDelayMs before the end are written before the watches are
    // deleted.
    flush();
    // The windows close after this; their copies must not go with them.
    qDeleteAll(m_watches);
    // The list must not keep pointers to deleted watches.
    m_watches.clear();
    m_kept = true;
}

void WorkRecovery::endOfProcess()
{
    // This runs at process end, possibly after the instance is gone, in which case the pointer is
    // null.
    if (activeRecovery && !activeRecovery->m_kept)
        activeRecovery->m_store.closeCleanly();
}

void WorkRecovery::watch(QWidget *form)
{
    RecoveryWatch *watch = nullptr;
    // The form's type picks the watch's kind and text box; any other form gets no watch. Watches
    // have no parent, so this class deletes them itself.
    if (auto *document = qobject_cast<frmDocument *>(form))
        watch = new RecoveryWatch(form, document->rtfText(), RecoveryWatch::Kind::Document, m_store.sessionPath(),
                                  WriteDelayMs, nullptr);
    else if (auto *editor = qobject_cast<frmEditor *>(form))
        watch = new RecoveryWatch(form, editor->richTextBox(), RecoveryWatch::Kind::HtmlEditor, m_store.sessionPath(),
                                  WriteDelayMs, nullptr);
    if (!watch)
        return;
    m_watches.append(watch);
    // The watch reports itself through finished; it is removed from the list and deleted later,
    // because it is still inside its own signal.
    connect(watch, &RecoveryWatch::finished, this, [this](RecoveryWatch *done) {
        m_watches.removeOne(done);
        done->deleteLater();
    });
}

void WorkRecovery::flush()
{
    for (RecoveryWatch *watch : std::as_const(m_watches))
        watch->flush();
}

// Each caption is trimmed and gets a line of its own. For example, " Documento 1 " and "a.txt"
// become two lines, "Documento 1" and "a.txt", between the fixed opening and the question.
QString WorkRecovery::questionText(const QList<RecoveryEntry> &entries)
{
    QStringList captions;
    for (const RecoveryEntry &entry : entries)
        captions.append(entry.caption.trimmed());
    return QStringLiteral("Tarvelin no se cerró correctamente y guardó los cambios sin guardar de estas ventanas:\n\n")
           + captions.join(u'\n') + QStringLiteral("\n\n¿Desea recuperarlos?");
}

bool WorkRecovery::askToRecover(const QList<RecoveryEntry> &entries)
{
    // Custom buttons keep the Spanish labels. Escape counts as discard, so only a click on "Sí"
    // returns true.
    QMessageBox box(QMessageBox::Question, QLatin1String(QuestionTitle), questionText(entries), QMessageBox::NoButton,
                    m_main);
    QPushButton *recover = box.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
    QPushButton *discard = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(recover);
    box.setEscapeButton(discard);
    box.exec();
    return box.clickedButton() == recover;
}

void WorkRecovery::offerOrphans()
{
    if (!m_store.isOpen())
        return;
    // The old copies are discarded after this whether the list is empty, declined or restored, so
    // they are offered only once.
    const QList<RecoveryEntry> entries = m_store.takeOrphans();
    if (!entries.isEmpty() && askToRecover(entries)) {
        for (const RecoveryEntry &entry : entries)
            restore(entry);
        // The recovered windows are kept in this session before the old one goes.
        flush();
    }
    m_store.discardOrphans();
}

void WorkRecovery::restore(const RecoveryEntry &entry)
{
    // An entry of any other kind is skipped.
    if (entry.kind == QLatin1String(RecoveryWatch::DocumentKind))
        restoreDocument(entry);
    else if (entry.kind == QLatin1String(RecoveryWatch::EditorKind))
        restoreEditor(entry);
}

void WorkRecovery::restoreDocument(const RecoveryEntry &entry)
{
    // The start's empty "Documento 1" takes the first document back, wherever
    // the windows recovered before it left the focus.
    QMdiSubWindow *untouched = m_main->untouchedDocument();
    // When no untouched document exists, a new one opens and becomes active, and it is taken from
    // there.
    auto *document = untouched ? qobject_cast<frmDocument *>(untouched->widget()) : nullptr;
    if (!document) {
        m_main->openNewDocument();
        document = m_main->activeDocument();
    }
    RichTextBox *text = document->rtfText();
    // A format of "rtf" restores every piece; any other format restores the first part as plain
    // text, which is empty when there are no parts.
    if (entry.format == QLatin1String("rtf"))
        text->restoreRtfPieces(entry.parts);
    else
        text->restorePlainText(entry.parts.value(0));
    // A never-saved document gets its old caption back; a saved one gets its path.
    if (entry.path.isEmpty())
        document->setWindowTitle(entry.caption);
    else
        document->setFilePath(entry.path);
    // Marked as changed, so closing the window asks about saving again.
    text->document()->setModified(true);
}

void WorkRecovery::restoreEditor(const RecoveryEntry &entry)
{
    // The editor's copy is its first part, read as UTF-8.
    frmEditor *editor = m_main->childWindows()->showEditor();
    editor->richTextBox()->setText(QString::fromUtf8(entry.parts.value(0)));
    editor->richTextBox()->document()->setModified(true);
}
