#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace TestSupport {

// A home of its own for the built program, started as a person would start
// it: offscreen, with its own runtime, settings and data folders, and from a
// copy of its own, since the program keeps some files beside itself.
class ProgramHome
{
public:
    // Makes bin/, runtime/, config/, data/ and files/ and copies the program
    // into bin/; false when any of that failed.
    bool create(const QString &executable);

    QString filePath(const QString &relativePath) const { return m_dir.filePath(relativePath); }
    QString path() const { return m_dir.path(); }

    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &workingFolder,
                                    QProcess::ProcessChannelMode channels = QProcess::SeparateChannels) const;
    // The running program listens there for later starts.
    QString socketPath() const;
    bool answersOnSocket() const;

private:
    QTemporaryDir m_dir;
};

} // namespace TestSupport
