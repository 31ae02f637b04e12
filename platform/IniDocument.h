#pragma once

#include <QList>
#include <QString>

// An INI-style file held in memory: "[section]" lines followed by "key=value"
// lines. Sections and keys keep the order in which they were created; names
// are matched without regard to case but written as first given; names and
// values keep their leading and trailing spaces. Lines that do not parse are
// dropped, so a garbled file reads as whatever could be understood.
class IniDocument
{
public:
    struct Entry
    {
        QString key;
        QString value;
    };

    // Reads the file; a missing or unreadable file gives an empty document.
    static IniDocument load(const QString &path);
    static IniDocument parse(const QByteArray &utf8);

    QByteArray serialize() const;
    // Writes through a temporary file renamed over the target.
    bool save(const QString &path) const;

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

    QStringList sections() const;
    QList<Entry> entries(const QString &section) const;

private:
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static qsizetype entryIndex(const Section &section, const QString &key);

    QList<Section> m_sections;
};
