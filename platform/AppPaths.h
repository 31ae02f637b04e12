#pragma once

#include <QString>

#include <functional>

// Where the program keeps the files that live beside it (favourites, colour
// file, preview page, the photo explorer's settings file).
//
// They live in the program's folder as long as that folder can be written.
// An installed program usually sits in a folder its user cannot write, so
// then they live in the user's data folder instead; a file that was shipped
// or left beside the program is copied there on first use, so it is still
// read and can be changed from then on.
namespace AppPaths {

// The folder of the running executable, without a trailing separator
// (the root folder keeps its own).
QString programFolder();

// The user's data folder for this program (QStandardPaths::AppDataLocation).
QString userDataFolder();

// folder followed by "/" and the name; a folder that ends in "/" gets none.
QString joined(const QString &folder, const QString &fileName);

// The path to read and write the named file with: beside the program when
// its folder is writable, otherwise in userDataFolder(), which is created if
// needed and gets a copy of the file beside the program if it has none yet.
QString besideProgram(const QString &fileName);

// Whether the program folder takes new files now.
bool programFolderWritable();

// The decision behind besideProgram(), with every input given.
QString resolveBesideProgram(const QString &fileName, const QString &programFolder, bool programFolderWritable,
                             const QString &userDataFolder);

// Whether a file can be created in the folder: its permissions allow it and
// creating a temporary file there actually works (a read-only mount stops
// even root, whose permission bits are never checked).
bool isFolderWritable(const QString &folder);
// /usr, /usr/local, /opt and what lies below them: where an installed program
// lives, shared by every user, so its data never goes there, even for root.
bool isSystemFolder(const QString &folder);

// Tests point the program folder elsewhere (empty restores the executable's
// folder) and replace the writability check (nullptr restores the real one).
void setProgramFolderOverride(const QString &folder);
using WritableCheck = std::function<bool(const QString &folder)>;
void setWritableCheck(WritableCheck check);

} // namespace AppPaths
