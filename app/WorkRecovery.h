#pragma once

#include "platform/RecoveryStore.h"

#include <QList>
#include <QObject>

class frmMain;
class QWidget;
class RecoveryWatch;

// Keeps the unsaved work of the documents and the HTML editor on disk while
// the program runs, and offers it back at the start that follows a crash,
// a kill or a power loss. A window's copy is written at most WriteDelayMs
// after a change, off the window's thread where it costs anything, and goes
// when the window is saved or closed without saving, and all go when the
// program ends normally. A program ended at once (the photo explorer's
// "Exit") asked no window about its changes: their copies stay, and the next
// start offers them.
class WorkRecovery : public QObject
{
    Q_OBJECT

public:
    static constexpr int WriteDelayMs = 1500;
    static constexpr auto QuestionTitle = "Tarvelin";

    explicit WorkRecovery(frmMain *mainWindow, const QString &root = RecoveryStore::defaultRoot());
    // The program ends normally: nothing is left to recover.
    ~WorkRecovery() override;

    // Asks whether to bring back the windows a program that ended uncleanly
    // left; they open as changed windows under their own captions.
    void offerOrphans();
    // Writes every pending copy now and waits for the writes (before the
    // orphans they replace are deleted).
    void flush();
    QString sessionPath() const { return m_store.sessionPath(); }

    static QString questionText(const QList<RecoveryEntry> &entries);

private:
    void watch(QWidget *form);
    // The event loop is left: after an end at once, every copy is written
    // and kept.
    void keepIfEndedAtOnce();
    // The process ends without the main window having closed (as a program
    // hosting Tarvelin may end): a normal end all the same.
    static void endOfProcess();
    bool askToRecover(const QList<RecoveryEntry> &entries);
    void restore(const RecoveryEntry &entry);
    void restoreDocument(const RecoveryEntry &entry);
    void restoreEditor(const RecoveryEntry &entry);

    frmMain *m_main;
    RecoveryStore m_store;
    QList<RecoveryWatch *> m_watches;
    bool m_kept = false;
};
