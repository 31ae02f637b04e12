#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The favourites file: one address per line, lines ending in CR LF or CR.
// It is read as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise,
// and written as UTF-8 through a temporary file, so a failed write leaves
// the old file as it was.
namespace FavoritesFile {

enum class AddResult { Added, AlreadyListed, Failed };

// The lines that are not blank, as they stand in the file; nothing when the
// file cannot be read.
std::optional<QStringList> read(const QString &path);

// The file's text, or nothing when it cannot be read.
std::optional<QString> readText(const QString &path);
QStringList splitLines(const QString &text);

// True when an entry, trimmed, equals the address exactly.
bool contains(const QStringList &entries, const QString &address);

// Adds the trimmed address and rewrites the file sorted. The duplicate test
// runs against the listed entries, and only when the file has text and the
// list is not empty. When the file could not be written, reason says why.
AddResult add(const QString &path, const QString &address, const QStringList &listed, QString *reason = nullptr);

// Rewrites the file with the entries in their order, an extra line holding
// a single CR between two entries.
bool writeAfterDelete(const QString &path, const QStringList &entries, QString *reason = nullptr);

// Ascending order, letters compared without regard to case in the user's
// locale order, by selection sort (so equal entries keep this sort's order).
void sortStrings(QStringList &entries);

} // namespace FavoritesFile
