/*
 * Converts the program's 8-bit text between bytes and strings: decoding tries strict UTF-8 first
 * and falls back to Windows-1252 for the whole input, and encoding maps each character back to a
 * Windows-1252 byte. One 32-entry table covers the bytes 0x80..0x9F. decodeWindows1252 indexes
 * that table directly, while toWindows1252 searches it linearly. fitsWindows1252 and
 * encodeWindows1252 are both built on toWindows1252.
 */
#include "rtf/TextEncoding.h"

#include <QStringDecoder>

namespace TextEncoding {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The table holds each of these five code points at its own position, so taking them as themselves
// gives the same byte that the search would find.
bool isUndefinedHighByte(char16_t c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

} // namespace

bool isUtf8(const QByteArray &bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end an error, instead of something held
    // back for a next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder reports an error only once its result is made.
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

QString decodeUtf8OrWindows1252(const QByteArray &bytes, ByteOrderMark mark)
{
    QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
    // By default the decoder drops a leading byte order mark; with Keep it stays in the text as
    // U+FEFF.
    if (mark == ByteOrderMark::Keep)
        flags |= QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    const QString text = utf8(bytes);
    // One invalid byte anywhere sends all the bytes to Windows-1252, never a mix. That decoding
    // cannot fail, because every byte maps to a character.
    return utf8.hasError() ? decodeWindows1252(bytes) : text;
}

QString decodeWindows1252(const QByteArray &bytes)
{
    // Every Windows-1252 character fits in one UTF-16 unit, so the result has exactly one unit per
    // byte, and the loop writes every slot.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Unsigned, so bytes from 0x80 up compare as 128..255. Byte 0x93, for example, takes table
        // entry 0x93 - 0x80 = 19.
        const auto value = static_cast<unsigned char>(byte);
        *out++ = (value >= 0x80 && value < 0xA0) ? QChar(Windows1252High[value - 0x80]) : QChar(value);
    }
    return text;
}

bool toWindows1252(char16_t c, char *byte)
{
    // Below 0x80 and from 0xA0 to 0xFF the code point is the byte itself. Any other code point
    // from 0x80 to 0x9F goes to the search and fails.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || isUndefinedHighByte(c)) {
        *byte = char(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (Windows1252High[i] == c) {
            *byte = char(0x80 + i);
            return true;
        }
    }
    // On failure *byte stays untouched; encodeWindows1252 relies on that to keep its replacement.
    return false;
}

bool fitsWindows1252(QStringView text)
{
    char byte;
    for (const QChar c : text) {
        // Checks one UTF-16 unit at a time; surrogates never match, so any character outside the
        // BMP makes the text not fit.
        if (!toWindows1252(c.unicode(), &byte))
            return false;
    }
    return true;
}

QByteArray encodeWindows1252(QStringView text, char replacement)
{
    QByteArray bytes;
    // One byte per UTF-16 unit, so a character outside the BMP becomes two replacement bytes.
    bytes.reserve(text.size());
    for (const QChar c : text) {
        char byte = replacement;
        toWindows1252(c.unicode(), &byte);
        bytes.append(byte);
    }
    return bytes;
}

} // namespace TextEncoding
