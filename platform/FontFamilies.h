#pragma once

#include <QStringList>

// The font names a user chooses from. Qt lists a family that several
// foundries provide once per foundry, as "Nimbus Sans [urw]"; such a name
// means nothing to other programs reading a saved document, so the list
// holds plain family names, each once.
namespace FontFamilies {

// "Nimbus Sans [urw]" gives "Nimbus Sans"; a plain name is returned as it is.
QString plainName(const QString &family);

// The installed families by plain name, each once, sorted without regard to case.
QStringList installed();

// The installed family the desktop uses for sans-serif text, by plain name.
QString defaultSans();

// Lets the classic interface font names the forms ask for ("MS Sans Serif",
// "System") find the sans family closest to them in width. Runs once at
// start-up, before the first window.
void substituteClassicNames();

// The family to ask for in place of a classic Windows name: the name itself
// when such a family is installed, else its installed metric twin ("Times
// New Roman" gives "Liberation Serif"), else the name as it is. Asking for a
// family that is not installed makes Qt sort every installed font by
// fontconfig's nearness before it settles on the twin; this names the same
// family at once.
QString nearestInstalled(const QString &classic);

} // namespace FontFamilies
