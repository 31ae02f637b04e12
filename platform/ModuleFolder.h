#pragma once

#include <QString>

// The program's modules (the web engine, printing) are built and installed
// beside the library that holds this code, and loaded from there.
namespace ModuleFolder {

QString filePath(const QString &moduleFileName);

} // namespace ModuleFolder
