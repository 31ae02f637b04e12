#pragma once

#include <QByteArrayList>
#include <QString>

#include <atomic>

// Writing a user's file so that a failure never costs what was there.
//
// A file is written whole to a temporary file in its folder, synced, and
// renamed over the old one; then the folder is synced too, since the rename
// lives there. Every byte count and every error is checked before the
// rename: a short write (a full disk) keeps the old file.
//
// A file with other hard links, or owned by another user, would lose them
// by a rename. It is copied aside first and then written in place; when
// the writing fails the copy is put back. When even that cannot be done the
// file is left as it was and the reason says why.
namespace DurableSave {

struct Outcome
{
    bool saved = false;
    // Why it failed, in Spanish, in the system's words; empty when saved
    // or cancelled.
    QString reason;
    bool cancelled = false;

    explicit operator bool() const { return saved; }
};

// Shared between a write running on a worker thread and the thread that
// waits for it: how far it has come, and a way to call it off.
class Control
{
public:
    // Asks the write to stop and leave the old file as it was. False when
    // the request comes too late: the new content is going in for good, and
    // the write ends as it would have.
    bool cancel();
    bool isCancelled() const { return m_state.load() == Cancelled; }
    // Bytes of the new content written so far.
    qint64 written() const { return m_written.load(); }

    // The write's side: counts what went out, and makes the new content
    // final unless it was cancelled first (then it returns false).
    void addWritten(qint64 bytes) { m_written += bytes; }
    bool commit();

private:
    enum State { Running, Cancelled, Committed };
    std::atomic<int> m_state{Running};
    std::atomic<qint64> m_written{0};
};

// The new content of path is the parts one after another. A new file gets
// the permissions that the user's umask leaves of 0666, or only the owner's
// when ownerOnly is set. With a control, the write can be followed and
// cancelled from another thread; a cancelled write keeps the old file.
Outcome write(const QString &path, const QByteArrayList &parts, bool ownerOnly = false, Control *control = nullptr);
Outcome write(const QString &path, const QByteArray &bytes);

// The system's reason for an errno value, in Spanish.
QString reasonFor(int errorNumber);

// Lets a test stand a failing disk in for the real one: while an object
// lives, writes in this process fail with errorNumber once bytesBeforeFailure
// bytes of a file have been written, as a disk does when it fills up.
class SimulatedFailure
{
public:
    SimulatedFailure(qint64 bytesBeforeFailure, int errorNumber);
    ~SimulatedFailure();
    SimulatedFailure(const SimulatedFailure &) = delete;
    SimulatedFailure &operator=(const SimulatedFailure &) = delete;
};

} // namespace DurableSave
