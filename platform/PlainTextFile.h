#pragma once

#include <QByteArray>
#include <QString>

// How a plain-text file is written: its encoding, whether it starts with a
// byte order mark, and how its lines end. A text read from a file is saved
// back the same way, so opening and saving an unchanged file keeps its bytes.
class PlainTextFile
{
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };

    // UTF-8 without a byte order mark, lines ending in LF: what a new text
    // file is written as.
    PlainTextFile() = default;

    // What data says of itself: its byte order mark, else UTF-8 when it
    // decodes as such, else Windows-1252; the first line end it holds.
    static PlainTextFile detect(const QByteArray &data);

    // The text of data with its lines ending in "\n".
    QString decode(const QByteArray &data) const;
    // text (lines ending in "\n") as this file's bytes. Characters the
    // encoding cannot hold become "?".
    QByteArray encode(const QString &text) const;

    Encoding encoding() const { return m_encoding; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }
    QString lineEnd() const { return m_lineEnd; }

private:
    QString decodeKeepingLineEnds(const QByteArray &data) const;

    Encoding m_encoding = Encoding::Utf8;
    bool m_byteOrderMark = false;
    QString m_lineEnd = QStringLiteral("\n");
};
