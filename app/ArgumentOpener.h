#pragma once

#include "app/StartupArguments.h"

#include <QStringList>

class frmMain;

// Opens files and links named from outside the main window (the command
// line, a later start, a drop) with the steps its menus take.
namespace ArgumentOpener {

// Followed by the path that names nothing that can be opened.
constexpr auto NotFoundMessage = "No se encontró el archivo:\n";
constexpr auto MessageTitle = "Tarvelin";
// The name of the socket through which later starts reach the running program.
constexpr auto InstanceName = "tarvelin";

// Pages in new browser windows, folders in the photo explorer, other files
// as documents: the first into an untouched "Documento N", later ones into
// new documents.
void open(frmMain *mainWindow, const QList<StartupArgument> &arguments);
void open(frmMain *mainWindow, const QStringList &arguments, const QString &workingFolder);

// True when a program already running took the arguments, so that this
// start has nothing left to do.
bool handOverToRunningProgram(const QStringList &arguments);
// Makes this the running program: what later starts hand over is opened
// and the main window comes to the front.
void takeLaterStarts(frmMain *mainWindow);

} // namespace ArgumentOpener
