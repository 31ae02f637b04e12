#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit text files the program shares with older Windows tools: read as
// UTF-8 when the bytes are valid UTF-8 and as Windows-1252 otherwise.
namespace TextEncoding {

enum class ByteOrderMark { Drop, Keep };

// A UTF-8 sequence cut off at the end also counts as invalid UTF-8.
QString decodeUtf8OrWindows1252(const QByteArray &bytes, ByteOrderMark mark = ByteOrderMark::Drop);
// The five bytes the code page leaves undefined keep their C1 code point.
QString decodeWindows1252(const QByteArray &bytes);

} // namespace TextEncoding
