/*
 * Keeps per-user settings in one INI file per application. Every call loads the file afresh, and
 * each change writes the whole document back.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace SettingsStore {

QString filePath(const QString &application)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A missing or relative XDG_CONFIG_HOME falls back to ~/.config.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    // For application "x" the path is <base>/x/x.ini.
    return base + u'/' + application + u'/' + application + QStringLiteral(".ini");
}

QString get(const QString &application, const QString &section, const QString &key, const QString &defaultValue)
{
    return IniDocument::load(filePath(application)).value(section, key, defaultValue);
}

bool save(const QString &application, const QString &section, const QString &key, const QString &value)
{
    const QString path = filePath(application);
    // The file's folder is created first, since a first save may find it missing.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    IniDocument doc = IniDocument::load(path);
    doc.setValue(section, key, value);
    return doc.save(path);
}

bool remove(const QString &application, const QString &section, const QString &key)
{
    const QString path = filePath(application);
    IniDocument doc = IniDocument::load(path);
    // The file is rewritten only when removeKey returns true.
    return doc.removeKey(section, key) && doc.save(path);
}

QList<IniDocument::Entry> all(const QString &application, const QString &section)
{
    return IniDocument::load(filePath(application)).entries(section);
}

} // namespace SettingsStore
