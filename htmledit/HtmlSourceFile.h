#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The HTML editor's files. They hold 8-bit text: read as UTF-8 when the
// bytes are valid UTF-8 and as Windows-1252 otherwise, written as UTF-8.
// Reading goes line by line; the line end of a file read is remembered so
// that saving writes the lines back the way they came.
class HtmlSourceFile
{
public:
    static constexpr auto CrLf = "\r\n";

    // What a file read gives the editor: its lines joined by CR LF, without
    // a break after the last one, and the line end the file used.
    struct Content
    {
        QString text;
        QString lineEnd;
    };

    struct ReadResult
    {
        // Empty when the file was read.
        QString error;
        // Nothing when the file holds no line at all.
        std::optional<Content> content;
    };

    // The page a new editor starts with.
    static QString templateText();

    static QString decode(const QByteArray &bytes);
    static QStringList splitLines(const QString &text);
    // The first line end in the text, or CR LF when there is none.
    static QString firstLineEnd(const QString &text);
    static std::optional<Content> parse(const QByteArray &bytes);
    // Each of the editor's lines (joined by CR LF) followed by lineEnd, as UTF-8.
    static QByteArray format(const QString &editorText, const QString &lineEnd = QLatin1String(CrLf));
    // As format(), with a byte order mark in front when the text goes beyond
    // ASCII: a browser takes a local page that names no character set for
    // Windows-1252, and the mark makes it read UTF-8.
    static QByteArray formatForBrowser(const QString &editorText, const QString &lineEnd);

    static ReadResult read(const QString &path);
    // Replaces the file through a temporary file beside it, so a failed write
    // leaves the old file whole. Returns the system's reason for a failure, in
    // Spanish, or nothing.
    static QString write(const QString &path, const QByteArray &bytes);
};
