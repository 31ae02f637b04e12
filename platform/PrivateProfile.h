#pragma once

#include <QString>

// Reads and writes single values of an INI file the way Windows programs
// expect their private profile files to behave: section and key names match
// without regard to case or surrounding blanks, values lose surrounding
// blanks and one pair of enclosing quotes, a value read comes back cut to a
// caller's buffer, and writing a null key or value deletes the section or the
// key. Files are written through a temporary file; a file that is not UTF-8
// is read as Windows-1252 so that an older 8-bit file still reads, and
// everything a write does not change stays as it was.
namespace PrivateProfile {

// The value of key in section, or defaultValue (without trailing blanks)
// when the file, section or key is absent. At most bufferSize - 1
// characters come back, as through a buffer with room for the terminator.
QString readString(const QString &file, const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize);

// A null key deletes the whole section; a null value deletes the key;
// otherwise the key is added or its value replaced, creating the section and
// the file when needed. Deleting from a file that does not exist creates
// nothing. False when the file could not be written.
bool writeString(const QString &file, const QString &section, const QString &key, const QString &value);

} // namespace PrivateProfile
