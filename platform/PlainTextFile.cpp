/*
 * Works out how a plain-text file's bytes are written, and turns those bytes into text and back.
 * detect settles the encoding, the byte order mark and the line end from the raw bytes. decode
 * gives text whose lines end in "\n", and encode puts back the stored line end and encoding.
 * Windows-1252 has no Qt converter, so converterFor answers nothing for it, and both directions
 * then go through TextEncoding.
 */
#include "platform/PlainTextFile.h"

#include "rtf/TextEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace {

std::optional<QStringConverter::Encoding> converterFor(PlainTextFile::Encoding encoding)
{
    switch (encoding) {
    case PlainTextFile::Encoding::Utf8:
        return QStringConverter::Utf8;
    case PlainTextFile::Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case PlainTextFile::Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case PlainTextFile::Encoding::Utf32LE:
        return QStringConverter::Utf32LE;
    case PlainTextFile::Encoding::Utf32BE:
        return QStringConverter::Utf32BE;
    case PlainTextFile::Encoding::Windows1252:
        break;
    }
    return std::nullopt;
}

PlainTextFile::Encoding fromConverter(QStringConverter::Encoding encoding)
{
    // Only encodings found from a byte order mark reach here; any other answer, a UTF-8 mark
    // included, counts as UTF-8.
    switch (encoding) {
    case QStringConverter::Utf16LE:
        return PlainTextFile::Encoding::Utf16LE;
    case QStringConverter::Utf16BE:
        return PlainTextFile::Encoding::Utf16BE;
    case QStringConverter::Utf32LE:
        return PlainTextFile::Encoding::Utf32LE;
    case QStringConverter::Utf32BE:
        return PlainTextFile::Encoding::Utf32BE;
    default:
        return PlainTextFile::Encoding::Utf8;
    }
}

QString firstLineEnd(const QString &text)
{
    // The first CR or LF decides the line end: CR then LF gives "\r\n", a lone CR gives "\r", and
    // a text with no line end keeps "\n".
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end < 0)
        return QStringLiteral("\n");
    if (text.at(end) == u'\n')
        return QStringLiteral("\n");
    // mid returns an empty string when the CR is the last character, so a trailing CR counts as a
    // lone CR.
    return text.mid(end + 1, 1) == QLatin1String("\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
}

} // namespace

PlainTextFile PlainTextFile::detect(const QByteArray &data)
{
    PlainTextFile file;
    // A byte order mark wins over the content. Without one, bytes that pass the UTF-8 check keep
    // the default UTF-8, and anything else is Windows-1252.
    if (const auto marked = QStringConverter::encodingForData(data)) {
        file.m_encoding = fromConverter(*marked);
        file.m_byteOrderMark = true;
    } else if (!TextEncoding::isUtf8(data)) {
        file.m_encoding = Encoding::Windows1252;
    }
    // The line end is looked for in decoded text, after the encoding is settled, so a UTF-16
    // file's CR and LF are found as characters and not as bytes with zeros between them.
    file.m_lineEnd = firstLineEnd(file.decodeKeepingLineEnds(data));
    return file;
}

QString PlainTextFile::decodeKeepingLineEnds(const QByteArray &data) const
{
    const auto converter = converterFor(m_encoding);
    if (!converter)
        return TextEncoding::decodeWindows1252(data);
    // The decoder drops a byte order mark of its own encoding.
    QStringDecoder decoder(*converter, QStringDecoder::Flag::Stateless);
    return decoder.decode(data);
}

QString PlainTextFile::decode(const QByteArray &data) const
{
    QString text = decodeKeepingLineEnds(data);
    // CRLF has to go first; replacing lone CRs first would turn each CRLF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray PlainTextFile::encode(const QString &text) const
{
    QString lines = text;
    // Example: with a stored "\r\n", "a\nb" becomes "a\r\nb".
    if (m_lineEnd != QLatin1String("\n"))
        lines.replace(u'\n', m_lineEnd);
    const auto converter = converterFor(m_encoding);
    if (!converter)
        return TextEncoding::encodeWindows1252(lines);
    // WriteBom puts back only a mark that detect found, so a file that had none still has none.
    QStringEncoder encoder(*converter,
                           m_byteOrderMark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(lines);
}
