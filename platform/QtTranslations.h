#pragma once

#include <QLocale>

// The program's own texts are Spanish and fixed; the standard dialogs (file,
// colour, print, input, message-box buttons) come from Qt and speak the
// user's language only when Qt's own catalogues are loaded.
namespace QtTranslations {

// Loads Qt's catalogues for locale into the application. False when none
// exist for that language (English needs none).
bool install(const QLocale &locale = QLocale());

} // namespace QtTranslations
