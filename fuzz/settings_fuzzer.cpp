// Settings files in and out: any bytes as a file, and one value set in it.
// Checks, beside the sanitizers' own:
// - a file read and written untouched comes back byte for byte;
// - a value set reads back, before and after the file is written and read;
// - no other entry changes.
#include "platform/IniDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names that a settings file can hold: no line break, no "=" in a key, no
// brackets in a section, not a comment, not empty.
QString usableName(const std::string &bytes, const QString &forbidden)
{
    QString name;
    for (const QChar c : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))) {
        if (c != u'\r' && c != u'\n' && !forbidden.contains(c))
            name += c;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return QStringLiteral("Clave");
    return name;
}

void check(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "Does not hold: %s\n", property);
    std::abort();
}

// Every section's entries, read the way the program reads them.
QList<QList<IniDocument::Entry>> allEntries(const IniDocument &doc, const QStringList &sections)
{
    QList<QList<IniDocument::Entry>> all;
    for (const QString &section : sections)
        all.append(doc.entries(section));
    return all;
}

bool sameEntries(const QList<IniDocument::Entry> &a, const QList<IniDocument::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).key != b.at(i).key || a.at(i).value != b.at(i).value)
            return false;
    }
    return true;
}

// The entries of before, less the one that was set, are in after as they were.
bool othersUnchanged(const IniDocument &before, const IniDocument &after, const QString &section, const QString &key)
{
    for (const QString &name : before.sections()) {
        QList<IniDocument::Entry> kept = before.entries(name);
        QList<IniDocument::Entry> now = after.entries(name);
        if (name.compare(section, Qt::CaseInsensitive) == 0) {
            const auto isKey = [&key](const IniDocument::Entry &e) {
                return e.key.compare(key, Qt::CaseInsensitive) == 0;
            };
            kept.removeIf(isKey);
            now.removeIf(isKey);
        }
        if (!sameEntries(kept, now))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = usableName(input.ConsumeRandomLengthString(40), QStringLiteral("[]"));
    const QString key = usableName(input.ConsumeRandomLengthString(40), QStringLiteral("=[]"));
    const std::string valueBytes = input.ConsumeRandomLengthString(80);
    QString value;
    for (const QChar c : QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()))) {
        if (c != u'\r' && c != u'\n')
            value += c;
    }
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray file(rest.data(), qsizetype(rest.size()));

    const IniDocument untouched = IniDocument::fromBytes(file);
    check(untouched.serialize() == file, "an untouched file comes back byte for byte");

    IniDocument changed = untouched;
    changed.setValue(section, key, value);
    check(changed.value(section, key) == value, "the value set reads back");
    check(othersUnchanged(untouched, changed, section, key), "no other entry changes");

    const IniDocument reread = IniDocument::fromBytes(changed.serialize());
    check(reread.value(section, key) == value, "the value set reads back from the written file");
    const QStringList sections = changed.sections();
    const auto expected = allEntries(changed, sections);
    const auto found = allEntries(reread, sections);
    for (qsizetype i = 0; i < sections.size(); ++i)
        check(sameEntries(expected.at(i), found.at(i)), "the written file reads as what was in memory");
    return 0;
}
