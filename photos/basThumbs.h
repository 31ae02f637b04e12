#pragma once

#include <QString>

class QWidget;

// The photo explorer's support module: its own small settings file beside
// the program and the folder chooser.
namespace basThumbs {

// The settings file used when a call names none: empty until the first such
// call computes it (the program's folder, then the executable's base name and
// ".ini"); kept for the rest of the process.
QString &IniFilePath();

// Values are read through a buffer of this many characters, terminator included.
constexpr int ReadBufferSize = 2048;

QString ReadIni(const QString &section, const QString &key, const QString &defaultValue,
                const QString &file = QString());
// An empty key deletes the whole section; an empty value deletes the key.
// Non-zero on success.
int WriteIni(const QString &section, const QString &key, const QString &value, const QString &file = QString());

// A modal folder chooser over the whole file system that shows prompt and
// starts at initial. The chosen folder's path, or empty text when cancelled.
QString BrowseForFolder(QWidget *owner, const QString &prompt, const QString &initial = QString());

// Where a first start looks for pictures: the user's pictures folder, or the
// home folder when there is none.
QString DefaultPicturesFolder();

} // namespace basThumbs
