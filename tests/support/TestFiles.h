#pragma once

// Reading and writing whole files in tests that check what a save left on
// the disk.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace TestFiles {

// The file's bytes, or a marker no test writes when it cannot be read.
inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

inline bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every entry in the folder but its subfolders, hidden and special ones too
// (a leftover temporary, say).
inline QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace TestFiles
