#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

// Windows code pages as RTF files use them: \ansicpg, \cpg and the font
// charsets name them by number.
namespace RtfCodePage {

constexpr int Ansi = 1252;
// Fonts with the symbol charset: ANSI bytes, with the bullet they mean.
constexpr int Symbol = 42;

// The code page a font's \fcharset stands for, or 0 when the charset
// carries none of its own (ANSI, default, symbol).
int fromCharset(int charset);

// The windows-1252 byte for c, or 0 when 1252 has no such character.
char toAnsi(char16_t c);

// Decodes 8-bit text of any code page the system converter knows; code
// pages it does not know read as windows-1252.
class Decoder
{
public:
    Decoder();
    ~Decoder();
    QString decode(const QByteArray &bytes, int codePage);

private:
    QStringDecoder *decoderFor(int codePage);
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

QString decodeAnsi(const char *data, qsizetype size);

} // namespace RtfCodePage
