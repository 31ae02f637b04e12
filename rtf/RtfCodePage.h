#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

// Windows code pages as RTF files use them: \ansicpg, \mac, \cpg and the
// font charsets name them by number.
namespace RtfCodePage {

constexpr int Ansi = 1252;
constexpr int MacRoman = 10000;
// The Symbol font draws Greek letters, arrows and mathematical signs in
// place of the Latin letters of its bytes.
constexpr int Symbol = 42;
// Other fonts of the symbol charset (Wingdings and its kin) draw pictures
// that have no letters to stand for: their bytes read as ANSI.
constexpr int Pictographs = 2;

// The code page a font's \fcharset stands for, or 0 when the charset
// names none (the default charset, unknown numbers).
int fromCharset(int charset);

// The code page of the font called name whose table entry gave codePage:
// the Symbol font draws symbols whatever charset it was given, and the
// picture fonts of the symbol charset draw no letters.
int forFont(const QString &name, int codePage);

// What a Symbol-font character drawn at the private-use position
// U+F000 + byte (as \u gives it) stands for; other characters stay.
char16_t fromSymbolPrivateUse(char16_t c);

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

} // namespace RtfCodePage
