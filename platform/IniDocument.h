#pragma once

#include <QList>
#include <QString>

#include <functional>

// An INI-style file held in memory: "[section]" lines followed by "key=value"
// lines, each ended by CR LF, LF or a lone CR. A file is someone's file:
// saving it back changes only the values that were set or removed; every
// other line, its line end and the file's encoding (UTF-8, else
// Windows-1252) stay as they were. Sections and keys enumerate in the order
// in which they first appear; names are matched without regard to case;
// names and values keep their leading and trailing spaces. A section named
// twice reads as one, and of a key given twice the last one counts. Lines
// that do not parse are kept but otherwise ignored, so a garbled file reads
// as whatever could be understood.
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
    // bytes in UTF-8 when they are valid UTF-8, else in Windows-1252.
    static IniDocument fromBytes(const QByteArray &bytes);
    static IniDocument parse(const QString &text);

    // The text in the encoding it was read in, or in UTF-8 when that
    // encoding cannot hold what was written into it.
    QByteArray serialize() const;
    // Writes the file so that a failure leaves the old one whole.
    bool save(const QString &path) const;

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

    QStringList sections() const;
    QList<Entry> entries(const QString &section) const;

private:
    struct Line
    {
        QString text;
        QString end; // empty for a last line without a line end
    };
    struct Parsed;
    using Visitor = std::function<void(qsizetype index, const Parsed &line, const QString &section)>;

    void visit(const Visitor &visitor) const;
    qsizetype lastEntryLine(const QString &section, const QString &key) const;
    qsizetype lastLineOfSection(const QString &section) const;
    void insertLine(qsizetype at, const QString &text);
    QString firstLineEnd() const;

    QList<Line> m_lines;
    bool m_windows1252 = false;
    bool m_byteOrderMark = false;
};
