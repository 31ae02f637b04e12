/*
 * Turns the 8-bit text of RTF runs into Unicode by code page number, and maps RTF font charsets
 * and font names to those numbers. fromCharset() and forFont() produce the numbers that
 * Decoder::decode() takes; decode() then chooses the Symbol table, windows-1252, or a
 * QStringDecoder it creates once per code page and keeps. The Symbol table is shared by
 * symbolChar() and fromSymbolPrivateUse(), so Symbol text read as bytes and as private-use
 * characters comes out alike.
 */
#include "rtf/RtfCodePage.h"

#include "rtf/TextEncoding.h"

#include <QStringDecoder>

namespace RtfCodePage {

namespace {

// What the Symbol font draws for the bytes 0x20..0xFF (Adobe's Symbol
// encoding); 0 where it draws nothing. Where it has a serif and a sans
// form of a sign, both read as the one character.
constexpr char16_t symbolLetters[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, // 0x20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, // 0x40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, // 0x50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 0x60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, // 0x70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0,      0,      0,      0,      0,      0,      0,      0, // 0x80
    0,      0,      0,      0,      0,      0,      0,      0,
    0,      0,      0,      0,      0,      0,      0,      0, // 0x90
    0,      0,      0,      0,      0,      0,      0,      0,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, // 0xA0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // 0xB0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 0xC0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, // 0xD0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, // 0xE0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0,      0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, // 0xF0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0,
};

// A byte the Symbol font draws nothing for keeps the private-use position
// that a symbol font gives it, so that nothing pretends to be a letter.
char16_t symbolChar(unsigned char byte)
{
    // Control bytes below 0x20 pass unchanged; every other byte indexes the table at byte - 0x20,
    // and a zero entry yields U+F000 + byte.
    if (byte < 0x20)
        return byte;
    const char16_t letter = symbolLetters[byte - 0x20];
    return letter ? letter : char16_t(0xF000 + byte);
}

QString decodeSymbol(const QByteArray &bytes)
{
    // Each byte yields exactly one UTF-16 unit, so the string is sized to the byte count and every
    // uninitialized slot gets written.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(symbolChar(static_cast<unsigned char>(byte)));
    return text;
}

// Mac code pages the converter lacks read through the nearest code page
// it has: the same letters at the same places.
const char *converterName(int codePage)
{
    // A null result, like a name the running Qt does not support, ends in the windows-1252
    // fallback of decode().
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "windows-31j";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case MacRoman:
        return "macintosh";
    case 10001:
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "EUC-KR";
    case 10004:
        return "ISO-8859-6";
    case 10005:
        return "ISO-8859-8";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10008:
        return "GB2312";
    case 10021:
        return "windows-874";
    case 10029:
        return "x-mac-centraleurroman";
    case 10081:
        return "x-mac-turkish";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// The comparison goes through unsigned char because plain char may be signed, which would make
// every high byte negative.
bool isAscii(const QByteArray &bytes)
{
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    }
    return true;
}

// A case-insensitive prefix match, so names with a suffix such as "Wingdings 2" count as well.
bool isPictureFont(const QString &name)
{
    static const char *const names[] = {"Wingdings",    "Webdings", "Marlett", "Zapf Dingbats",
                                        "ZapfDingbats", "Dingbats", "MT Extra"};
    for (const char *known : names) {
        if (name.startsWith(QLatin1String(known), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// Charset 0 gives Ansi and charset 2 gives Symbol (42), not the charset number itself; unlisted
// charsets, the default charset among them, give 0, meaning no code page.
int fromCharset(int charset)
{
    switch (charset) {
    case 0:
        return Ansi;
    case 2:
        return Symbol;
    case 77:
        return MacRoman;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 82:
        return 10003;
    case 83:
        return 10005;
    case 84:
        return 10004;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 87:
        return 10021;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

// The Symbol name wins over any code page, while a picture font becomes Pictographs only when its
// entry already gave Symbol. Example: "Wingdings" with \fcharset2 goes to 42 through fromCharset()
// and then to Pictographs (2) here; with \fcharset0 it stays 1252.
int forFont(const QString &name, int codePage)
{
    if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return Symbol;
    if (codePage == Symbol && isPictureFont(name))
        return Pictographs;
    return codePage;
}

char16_t fromSymbolPrivateUse(char16_t c)
{
    // Only U+F020..U+F0FF are looked up, at index c - 0xF020, the same index symbolChar() uses for
    // byte c - 0xF000; a zero entry leaves c as it is, just as symbolChar() returns U+F000 + byte
    // for that byte.
    if (c < 0xF020 || c > 0xF0FF)
        return c;
    const char16_t letter = symbolLetters[c - 0xF020];
    return letter ? letter : c;
}

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

QStringDecoder *Decoder::decoderFor(int codePage)
{
    // Each code page is resolved once: the map also keeps a null pointer for pages without a
    // working converter, so later calls return null at once instead of retrying. The returned
    // pointer stays valid while the Decoder lives, since the map owns the converter and its nodes
    // do not move.
    auto found = m_decoders.find(codePage);
    if (found != m_decoders.end())
        return found->second.get();
    std::unique_ptr<QStringDecoder> decoder;
    if (const char *name = converterName(codePage)) {
        decoder = std::make_unique<QStringDecoder>(name);
        if (!decoder->isValid())
            decoder.reset();
    }
    QStringDecoder *result = decoder.get();
    m_decoders.emplace(codePage, std::move(decoder));
    return result;
}

QString Decoder::decode(const QByteArray &bytes, int codePage)
{
    // Symbol is tested before the ASCII check because the Symbol font changes bytes below 0x80
    // too.
    if (codePage == Symbol)
        return decodeSymbol(bytes);
    // Pure ASCII text takes the windows-1252 path for every other code page, UTF-8 and the
    // multibyte pages included, without creating a converter.
    if (isAscii(bytes) || codePage == Ansi)
        return TextEncoding::decodeWindows1252(bytes);
    // Picture fonts read as windows-1252, with the middle dot U+00B7 turned into the bullet
    // U+2022.
    if (codePage == Pictographs)
        return TextEncoding::decodeWindows1252(bytes).replace(QChar(0xB7), QChar(0x2022));
    QStringDecoder *decoder = decoderFor(codePage);
    if (!decoder)
        return TextEncoding::decodeWindows1252(bytes);
    QString text = decoder->decode(bytes);
    // Each call decodes one whole run: clearing the state keeps an unfinished multibyte sequence
    // at the end of one run from joining the start of the next.
    decoder->resetState();
    return text;
}

} // namespace RtfCodePage
