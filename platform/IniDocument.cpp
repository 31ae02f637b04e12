#include "platform/IniDocument.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names and values are written literally; only a line break would end the
// line early, so it is the one thing that cannot be kept.
QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

} // namespace

IniDocument IniDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

IniDocument IniDocument::parse(const QByteArray &utf8)
{
    IniDocument doc;
    Section *current = nullptr;
    const QString text = QString::fromUtf8(utf8);
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            const qsizetype open = line.indexOf(u'[');
            if (close > open) {
                const QString name = line.mid(open + 1, close - open - 1).toString();
                current = doc.findSection(name);
                if (!current) {
                    doc.m_sections.append({name, {}});
                    current = &doc.m_sections.last();
                }
                continue;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0 || trimmed.startsWith(u';'))
            continue;
        const QString key = line.left(eq).toString();
        const QString value = line.mid(eq + 1).toString();
        const qsizetype at = entryIndex(*current, key);
        if (at >= 0)
            current->entries[at].value = value;
        else
            current->entries.append({key, value});
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString out;
    for (const Section &section : m_sections) {
        out += u'[' + oneLine(section.name) + QStringLiteral("]\n");
        for (const Entry &entry : section.entries)
            out += oneLine(entry.key) + u'=' + oneLine(entry.value) + u'\n';
    }
    return out.toUtf8();
}

bool IniDocument::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(serialize());
    return file.commit();
}

bool IniDocument::contains(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && entryIndex(*s, key) >= 0;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const qsizetype at = entryIndex(*s, key);
    return at >= 0 ? s->entries.at(at).value : defaultValue;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    const qsizetype at = entryIndex(*s, key);
    if (at >= 0)
        s->entries[at].value = value;
    else
        s->entries.append({key, value});
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return false;
    const qsizetype at = entryIndex(*s, key);
    if (at < 0)
        return false;
    s->entries.removeAt(at);
    return true;
}

bool IniDocument::removeSection(const QString &section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        if (sameName(m_sections.at(i).name, section)) {
            m_sections.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList IniDocument::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

QList<IniDocument::Entry> IniDocument::entries(const QString &section) const
{
    const Section *s = findSection(section);
    return s ? s->entries : QList<Entry>();
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    for (Section &section : m_sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

qsizetype IniDocument::entryIndex(const Section &section, const QString &key)
{
    for (qsizetype i = 0; i < section.entries.size(); ++i) {
        if (sameName(section.entries.at(i).key, key))
            return i;
    }
    return -1;
}
