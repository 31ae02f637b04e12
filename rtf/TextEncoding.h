#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit text the program shares with older Windows tools: read as UTF-8
// when the bytes are valid UTF-8 and as Windows-1252 otherwise. The one
// Windows-1252 table of the program lives here, for decoding and encoding.
namespace TextEncoding {

enum class ByteOrderMark { Drop, Keep };

// A UTF-8 sequence cut off at the end also counts as invalid UTF-8.
bool isUtf8(const QByteArray &bytes);
QString decodeUtf8OrWindows1252(const QByteArray &bytes, ByteOrderMark mark = ByteOrderMark::Drop);

// The five bytes the code page leaves undefined keep their C1 code point,
// both ways, so that any byte string decodes and encodes back unchanged.
QString decodeWindows1252(const QByteArray &bytes);
// False when Windows-1252 has no byte for c; *byte is then left alone.
bool toWindows1252(char16_t c, char *byte);
bool fitsWindows1252(QStringView text);
// Characters the code page cannot hold become replacement.
QByteArray encodeWindows1252(QStringView text, char replacement = '?');

} // namespace TextEncoding
