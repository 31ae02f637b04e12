/*
 * Reads and writes the HTML editor's files. read() loads the bytes and parse() decodes them,
 * splits them into lines and joins the lines with CR LF for the editor, while firstLineEnd() keeps
 * the line end the file used. format() and formatForBrowser() turn the editor's text back into
 * UTF-8 bytes with that line end, and write() hands the bytes to DurableSave. A caller must keep
 * the line end from the read and pass it back when writing.
 */
#include "htmledit/HtmlSourceFile.h"

#include "platform/DurableSave.h"
#include "rtf/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString HtmlSourceFile::templateText()
{
    const QStringList lines = {
        QStringLiteral("<HTML>"),
        QString(),
        QStringLiteral("<HEAD>"),
        QStringLiteral("<TITLE>") + QStringLiteral("Web Page</TITLE>"),
        QStringLiteral("</HEAD>"),
        QString(),
        QStringLiteral("<BODY>"),
        QString(),
        QStringLiteral("</BODY>"),
        QString(),
        QStringLiteral("</HTML>"),
        // A comment left open up to the end of the file, closed by a bare ">".
        QStringLiteral("<!-- Creado con Tarvelin Editor HTML >"),
    };
    return lines.join(QLatin1String(CrLf));
}

QString HtmlSourceFile::decode(const QByteArray &bytes)
{
    // A byte order mark stays in the text, so that saving writes it back.
    return TextEncoding::decodeUtf8OrWindows1252(bytes, TextEncoding::ByteOrderMark::Keep);
}

// Each CR, LF or CR LF ends a line, and a break at the very end adds no empty line: "a\r\nb\n"
// gives ["a", "b"], "a\n\nb" gives ["a", "", "b"], "\n" gives [""], and empty text gives no lines
// at all.
QStringList HtmlSourceFile::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is a single break, so the LF is skipped here rather than ending an empty line of
        // its own.
        if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text without a final break keeps its last piece; text ending in a break has nothing left
    // over here.
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

QString HtmlSourceFile::firstLineEnd(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            return QStringLiteral("\n");
        if (text.at(i) == u'\r')
            return text.mid(i, 2) == QLatin1String(CrLf) ? QLatin1String(CrLf) : QStringLiteral("\r");
    }
    return QLatin1String(CrLf);
}

std::optional<HtmlSourceFile::Content> HtmlSourceFile::parse(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    const QStringList lines = splitLines(text);
    // Only an empty file gets here, and read() then reports no error and no content.
    if (lines.isEmpty())
        return std::nullopt;
    return Content{lines.join(QLatin1String(CrLf)), firstLineEnd(text)};
}

QByteArray HtmlSourceFile::format(const QString &editorText, const QString &lineEnd)
{
    QString text = editorText;
    // Only the CR LF pairs that join the editor's lines are replaced: "a\r\nb" with lineEnd "\n"
    // becomes "a\nb\n".
    if (lineEnd != QLatin1String(CrLf))
        text.replace(QLatin1String(CrLf), lineEnd);
    // The last line also gets a line end, matching what splitLines() drops when reading.
    text += lineEnd;
    return text.toUtf8();
}

QByteArray HtmlSourceFile::formatForBrowser(const QString &editorText, const QString &lineEnd)
{
    // Empty text counts as ASCII, so it gets no mark.
    const bool ascii = std::all_of(editorText.cbegin(), editorText.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii || editorText.startsWith(QChar::ByteOrderMark))
        return format(editorText, lineEnd);
    return format(QChar(QChar::ByteOrderMark) + editorText, lineEnd);
}

HtmlSourceFile::ReadResult HtmlSourceFile::read(const QString &path)
{
    QFile file(path);
    // A folder is caught before open(), which would not give this message.
    if (QFileInfo(path).isDir())
        return {QStringLiteral("Es una carpeta."), std::nullopt};
    if (!file.open(QIODevice::ReadOnly))
        return {file.errorString(), std::nullopt};
    const QByteArray bytes = file.readAll();
    // readAll() can fail partway, so the device is checked for an error once it returns.
    if (file.error() != QFileDevice::NoError)
        return {file.errorString(), std::nullopt};
    return {QString(), parse(bytes)};
}

QString HtmlSourceFile::write(const QString &path, const QByteArray &bytes)
{
    return DurableSave::write(path, bytes).reason;
}
