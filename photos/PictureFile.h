#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a picture file whole, but only a plain file: a FIFO would block the
// reader, a device such as /dev/zero never ends, a folder has no bytes. Such
// entries, also when reached through a symbolic link, are not even opened.
namespace PictureFile {

// The bytes of the file, or nothing when it is not a readable plain file of
// at most maxBytes.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

} // namespace PictureFile
