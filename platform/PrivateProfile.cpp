/*
 * Each call loads the whole INI file and finds the section and key with a match that ignores case
 * and surrounding blanks. A write then saves the whole document back. storedSection and
 * storedEntry return names as the file spells them, so a write reuses that spelling and does not
 * add a second section or key that differs only in case or blanks.
 */
#include "platform/PrivateProfile.h"

#include "platform/IniDocument.h"

#include <optional>

namespace PrivateProfile {

namespace {

bool sameName(const QString &stored, const QString &wanted)
{
    // Example: " Colors " matches "colors".
    return stored.trimmed().compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section's name as the file spells it, or a null string.
QString storedSection(const IniDocument &doc, const QString &section)
{
    const QStringList names = doc.sections();
    for (const QString &name : names) {
        if (sameName(name, section))
            return name;
    }
    return QString();
}

std::optional<IniDocument::Entry> storedEntry(const IniDocument &doc, const QString &section, const QString &key)
{
    // A null section name means storedSection found none, so no key can be in it.
    if (section.isNull())
        return std::nullopt;
    const QList<IniDocument::Entry> entries = doc.entries(section);
    for (const IniDocument::Entry &entry : entries) {
        if (sameName(entry.key, key))
            return entry;
    }
    return std::nullopt;
}

QString unquoted(const QString &value)
{
    const QString trimmed = value.trimmed();
    // Only a matching pair is removed: 'abc' reads as abc, while "abc' keeps both quotes. The
    // inner blanks of a quoted value stay.
    if (trimmed.size() >= 2 && (trimmed.front() == u'"' || trimmed.front() == u'\'')
        && trimmed.back() == trimmed.front())
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

QString withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString readString(const QString &file, const QString &section, const QString &key, const QString &defaultValue,
                   int bufferSize)
{
    const IniDocument doc = IniDocument::load(file);
    const auto entry = storedEntry(doc, storedSection(doc, section), key);
    const QString value = entry ? unquoted(entry->value) : withoutTrailingBlanks(defaultValue);
    // Example: a bufferSize of 5 gives at most 4 characters; 0 or 1 gives an empty string.
    return value.left(qMax(0, bufferSize - 1));
}

bool writeString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    IniDocument doc = IniDocument::load(file);
    const QString sectionName = storedSection(doc, section);
    if (key.isNull()) {
        // There is nothing to delete, so nothing is saved and a missing file stays missing.
        if (sectionName.isNull())
            return true;
        doc.removeSection(sectionName);
        return doc.save(file);
    }
    const auto entry = storedEntry(doc, sectionName, key);
    if (value.isNull()) {
        if (!entry)
            return true;
        doc.removeKey(sectionName, entry->key);
        return doc.save(file);
    }
    // A new section takes the caller's spelling. An existing section keeps the file's spelling,
    // and so does an existing key.
    doc.setValue(sectionName.isNull() ? section : sectionName, entry ? entry->key : key, value);
    return doc.save(file);
}

} // namespace PrivateProfile
