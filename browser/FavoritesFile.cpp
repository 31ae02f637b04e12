/*
 * Reads, tests and rewrites the favourites file. readText decodes the bytes, splitLines cuts them
 * at CR LF, CR or LF, and read keeps the lines that are not blank. add appends the trimmed address
 * to the file's text and writes back the sorted, trimmed, non-empty lines; writeAfterDelete writes
 * the list as given. Both writes go through writeText.
 */
#include "browser/FavoritesFile.h"

#include "platform/DurableSave.h"
#include "rtf/TextEncoding.h"

#include <QCollator>
#include <QFile>

#include <algorithm>

namespace FavoritesFile {

namespace {

const QLatin1String LineEnd("\r\n");

bool writeText(const QString &path, const QString &text, QString *reason)
{
    // reason takes the outcome's text whether or not the save worked.
    const DurableSave::Outcome outcome = DurableSave::write(path, text.toUtf8());
    if (reason)
        *reason = outcome.reason;
    return outcome.saved;
}

// Each line is trimmed, sorted and dropped if empty, and every kept line ends in CR LF: "b\r\n
// a\r\n\r\n" becomes "a\r\nb\r\n".
QString sortedContent(const QString &text)
{
    QStringList entries;
    for (const QString &line : splitLines(text))
        entries.append(line.trimmed());
    sortStrings(entries);
    QString sorted;
    for (const QString &entry : std::as_const(entries)) {
        if (!entry.isEmpty())
            sorted += entry + LineEnd;
    }
    return sorted;
}

} // namespace

std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return TextEncoding::decodeUtf8OrWindows1252(bytes);
}

// "a\r\nb\rc" gives a, b and c; "a\n\n" gives "a" and one empty line, because a final line is kept
// only when it is not empty.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            lines.append(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

std::optional<QStringList> read(const QString &path)
{
    const std::optional<QString> text = readText(path);
    if (!text)
        return std::nullopt;
    QStringList entries;
    for (const QString &line : splitLines(*text)) {
        // Lines are tested trimmed but stored as they stand, spaces included.
        if (!line.trimmed().isEmpty())
            entries.append(line);
    }
    return entries;
}

bool contains(const QStringList &entries, const QString &address)
{
    for (const QString &entry : entries) {
        // Entries are trimmed and the address is not, so entry " x" matches address "x" but entry
        // "x" does not match address " x".
        if (entry.trimmed() == address)
            return true;
    }
    return false;
}

AddResult add(const QString &path, const QString &address, const QStringList &listed, QString *reason)
{
    const std::optional<QString> text = readText(path);
    if (!text)
        return AddResult::Failed;
    QString content = address.trimmed();
    // A readable but empty file skips the duplicate test and becomes the address alone.
    if (!text->isEmpty()) {
        if (!listed.isEmpty() && contains(listed, address))
            return AddResult::AlreadyListed;
        // With file "b\r\n" and address " a " the content is "b\r\n\r\na", saved as "a\r\nb\r\n".
        content = *text + LineEnd + content;
    }
    return writeText(path, sortedContent(content), reason) ? AddResult::Added : AddResult::Failed;
}

bool writeAfterDelete(const QString &path, const QStringList &entries, QString *reason)
{
    QString content;
    // ["a","b"] gives "a\r\n\r\r\nb\r\n", which splitLines reads back as a, two empty lines and b,
    // so read returns a and b again; no entries give an empty file.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        content += entries.at(i) + LineEnd;
        if (i < entries.size() - 1)
            content += u'\r' + LineEnd;
    }
    return writeText(path, content, reason);
}

void sortStrings(QStringList &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // n log n comparisons, so a long list adds an entry without a pause.
    // Sort keys would be cheaper still, but on this platform they ignore the
    // case setting.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

} // namespace FavoritesFile
