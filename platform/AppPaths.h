#pragma once

#include <QString>

// Where the program keeps the files that live beside it.
namespace AppPaths {

// The folder of the running executable, without a trailing separator
// (the root folder keeps its own).
QString programFolder();

// programFolder() followed by "/" and the name.
QString besideProgram(const QString &fileName);

} // namespace AppPaths
