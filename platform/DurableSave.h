#pragma once

class QSaveFile;

// QSaveFile writes a temporary file, syncs it and renames it over the
// target, but the rename itself lives in the folder: until the folder is
// on disk too, a crash can bring back the old file or no file at all.
namespace DurableSave {

// Commits file and then syncs the folder that now holds it. The result is
// the commit's: once the new file is in place, a folder that cannot be
// synced does not turn the save into a failure.
bool commit(QSaveFile &file);

} // namespace DurableSave
