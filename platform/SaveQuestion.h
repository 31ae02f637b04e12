#pragma once

#include <QString>

#include <functional>

class QWidget;

// The question a window with unsaved changes asks before it goes.
namespace SaveQuestion {

enum class Answer { Save, Discard, Cancel };

Answer ask(QWidget *parent, const QString &caption);

// "¿Desea guardar los cambios en <caption>?"
QString text(const QString &caption);

// Before a window closes: asks only when it has unsaved changes, runs save
// for "Sí". True when the window may close (nothing to save, "No", or a
// save that succeeded); false for "Cancelar" or a save that did not happen.
bool allowsClosing(QWidget *parent, const QString &caption, bool modified, const std::function<bool()> &save);

} // namespace SaveQuestion
