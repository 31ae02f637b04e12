#include "platform/IniDocument.h"

#include "platform/DurableSave.h"
#include "rtf/TextEncoding.h"

#include <QFile>

namespace {

const char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

bool sameName(QStringView a, QStringView b)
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

// What one line says: a section header, an entry, or nothing.
struct IniDocument::Parsed
{
    enum Kind { Other, Header, Entry };
    Kind kind = Other;
    QStringView name; // the section's or the key's
    QStringView value;
    qsizetype valueStart = 0;

    Parsed(QStringView line, bool inSection)
    {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            const qsizetype open = line.indexOf(u'[');
            if (close > open) {
                kind = Header;
                name = line.mid(open + 1, close - open - 1);
                return;
            }
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq <= 0 || trimmed.startsWith(u';'))
            return;
        kind = Entry;
        name = line.left(eq);
        valueStart = eq + 1;
        value = line.mid(valueStart);
    }
};

IniDocument IniDocument::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    const bool utf8 = TextEncoding::isUtf8(bytes);
    IniDocument doc =
        parse(utf8 ? TextEncoding::decodeUtf8OrWindows1252(bytes) : TextEncoding::decodeWindows1252(bytes));
    doc.m_windows1252 = !utf8;
    doc.m_byteOrderMark = utf8 && bytes.startsWith(Utf8ByteOrderMark);
    return doc;
}

IniDocument IniDocument::parse(const QString &text)
{
    // A line ends at CR LF, LF or a lone CR, as in the files that Windows
    // programs and old Macintosh ones leave; each line keeps its own end.
    IniDocument doc;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        if (end == text.size()) {
            doc.m_lines.append({text.mid(start), QString()});
            break;
        }
        const bool crlf = text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n';
        const qsizetype endLength = crlf ? 2 : 1;
        doc.m_lines.append({text.mid(start, end - start), text.mid(end, endLength)});
        start = end + endLength;
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + line.end;
    if (m_windows1252 && TextEncoding::fitsWindows1252(text)) {
        // Once the bytes that made it Windows-1252 are gone, what is left
        // can happen to be valid UTF-8 ("Ã©" is C3 A9) and would read back
        // as other text; UTF-8 keeps it as it is.
        const QByteArray bytes = TextEncoding::encodeWindows1252(text);
        if (!TextEncoding::isUtf8(bytes))
            return bytes;
    }
    return (m_byteOrderMark ? QByteArray(Utf8ByteOrderMark) : QByteArray()) + text.toUtf8();
}

bool IniDocument::save(const QString &path) const
{
    return DurableSave::write(path, serialize()).saved;
}

bool IniDocument::contains(const QString &section, const QString &key) const
{
    return lastEntryLine(section, key) >= 0;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype at = lastEntryLine(section, key);
    if (at < 0)
        return defaultValue;
    return Parsed(m_lines.at(at).text, true).value.toString();
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const qsizetype at = lastEntryLine(section, key);
    if (at >= 0) {
        Line &line = m_lines[at];
        line.text = line.text.left(Parsed(line.text, true).valueStart) + oneLine(value);
        return;
    }
    const QString entry = oneLine(key) + u'=' + oneLine(value);
    const qsizetype last = lastLineOfSection(section);
    if (last >= 0) {
        insertLine(last + 1, entry);
        return;
    }
    insertLine(m_lines.size(), u'[' + oneLine(section) + u']');
    insertLine(m_lines.size(), entry);
}

bool IniDocument::removeKey(const QString &section, const QString &key)
{
    QList<qsizetype> found;
    visit([&](qsizetype index, const Parsed &line, const QString &name) {
        if (line.kind == Parsed::Entry && sameName(name, section) && sameName(line.name, key))
            found.append(index);
    });
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        m_lines.removeAt(found.at(i));
    return !found.isEmpty();
}

bool IniDocument::removeSection(const QString &section)
{
    QList<qsizetype> found;
    visit([&](qsizetype index, const Parsed &, const QString &name) {
        if (!name.isNull() && sameName(name, section))
            found.append(index);
    });
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        m_lines.removeAt(found.at(i));
    return !found.isEmpty();
}

QStringList IniDocument::sections() const
{
    QStringList names;
    visit([&](qsizetype, const Parsed &line, const QString &name) {
        if (line.kind == Parsed::Header && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    });
    return names;
}

QList<IniDocument::Entry> IniDocument::entries(const QString &section) const
{
    QList<Entry> found;
    visit([&](qsizetype, const Parsed &line, const QString &name) {
        if (line.kind != Parsed::Entry || !sameName(name, section))
            return;
        for (Entry &entry : found) {
            if (sameName(entry.key, line.name)) {
                entry.value = line.value.toString();
                return;
            }
        }
        found.append({line.name.toString(), line.value.toString()});
    });
    return found;
}

// Calls visitor for every line with the name of the section it belongs
// to (the header line included), or a null name before the first header.
void IniDocument::visit(const Visitor &visitor) const
{
    QString section;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Parsed line(m_lines.at(i).text, !section.isNull());
        // An empty name still marks the lines after it as inside a section.
        if (line.kind == Parsed::Header)
            section = line.name.isEmpty() ? QStringLiteral("") : line.name.toString();
        visitor(i, line, section);
    }
}

// The line whose value is read for key: the last of its lines.
qsizetype IniDocument::lastEntryLine(const QString &section, const QString &key) const
{
    qsizetype found = -1;
    visit([&](qsizetype index, const Parsed &line, const QString &name) {
        if (line.kind == Parsed::Entry && sameName(name, section) && sameName(line.name, key))
            found = index;
    });
    return found;
}

// The section's last header or entry line: where a new key goes, before
// any blank or comment lines that close the section.
qsizetype IniDocument::lastLineOfSection(const QString &section) const
{
    qsizetype found = -1;
    visit([&](qsizetype index, const Parsed &line, const QString &name) {
        if (line.kind != Parsed::Other && sameName(name, section))
            found = index;
    });
    return found;
}

// A new line ends as the line before it does; after a last line without a
// line end, that line gets one and the new line becomes the unended last.
void IniDocument::insertLine(qsizetype at, const QString &text)
{
    if (at == 0) {
        m_lines.insert(0, {text, firstLineEnd()});
        return;
    }
    Line &previous = m_lines[at - 1];
    if (!previous.end.isEmpty()) {
        m_lines.insert(at, {text, previous.end});
        return;
    }
    previous.end = firstLineEnd();
    m_lines.insert(at, {text, QString()});
}

// New lines that follow no ended line end as the file's first line does.
QString IniDocument::firstLineEnd() const
{
    for (const Line &line : m_lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return QStringLiteral("\n");
}
