#pragma once

#include "platform/IniDocument.h"

#include <QString>

// Per-user (application, section, key) text values, one INI file per
// application under $XDG_CONFIG_HOME/<application>/<application>.ini.
// Reading never fails: an absent value, a missing or garbled file all give
// the default.
namespace SettingsStore {

QString filePath(const QString &application);

QString get(const QString &application, const QString &section, const QString &key,
            const QString &defaultValue = QString());
bool save(const QString &application, const QString &section, const QString &key, const QString &value);
bool remove(const QString &application, const QString &section, const QString &key);

// All pairs of a section in the order their keys were created.
QList<IniDocument::Entry> all(const QString &application, const QString &section);

} // namespace SettingsStore
