/*
 * Turns 8-bit RTF text into Unicode and back for the ANSI case. Windows-1252 is handled here
 * without a system converter: ansiChar maps each byte, and toAnsi searches the same table in
 * reverse. Decoder creates one QStringDecoder per code page on first use and keeps it, including a
 * null entry for pages the system cannot convert. Text that is pure ASCII, ANSI or symbol-charset,
 * or whose page has no converter, goes through decodeAnsi instead.
 */
#include "platform/RtfCodePage.h"

#include <QStringDecoder>

namespace RtfCodePage {

namespace {

// windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned ones.
constexpr char16_t ansiHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Bytes below 0x80 and from 0xA0 on have the same value in Unicode; only the 0x80..0x9F block
// needs the table.
char16_t ansiChar(unsigned char byte)
{
    // An unassigned byte keeps its own value as a control character, so every byte still decodes
    // to one character.
    if (byte >= 0x80 && byte < 0xA0)
        return ansiHigh[byte - 0x80] ? ansiHigh[byte - 0x80] : char16_t(byte);
    return byte;
}

// The system converter's name for a code page number, or null when none is listed, which
// decoderFor treats as unknown.
const char *converterName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

} // namespace

// Numbers not listed return 0, which callers read as "no code page of the font's own" and fall
// back to the document's.
int fromCharset(int charset)
{
    switch (charset) {
    case 0: return Ansi;
    case 2: return Symbol;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Returns 0 both for characters 1252 lacks and for U+0000 itself, so callers cannot tell the two
// apart.
char toAnsi(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Reverse search of the 32-entry table; the zero entries can never match here, because c is at
    // least 0x80 at this point.
    for (int i = 0; i < 32; ++i) {
        if (ansiHigh[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

// Allocated without initialising, since the loop writes every one of the size characters.
QString decodeAnsi(const char *data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(ansiChar(static_cast<unsigned char>(data[i])));
    return text;
}

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

// A failed lookup is cached as a null pointer, so an unknown page costs one attempt and later
// calls return null at once.
QStringDecoder *Decoder::decoderFor(int codePage)
{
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
    // The map owns the converters for as long as the Decoder lives; the raw pointer returned stays
    // valid until then.
    m_decoders.emplace(codePage, std::move(decoder));
    return result;
}

// Each call decodes one complete run; no state carries over to the next call.
QString Decoder::decode(const QByteArray &bytes, int codePage)
{
    // ASCII reads the same in every supported code page, so such runs skip the converter entirely.
    bool ascii = true;
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii || codePage == Ansi)
        return decodeAnsi(bytes.constData(), bytes.size());
    if (codePage == Symbol)
        return decodeAnsi(bytes.constData(), bytes.size()).replace(QChar(0xB7), QChar(0x2022));
    QStringDecoder *decoder = decoderFor(codePage);
    if (!decoder)
        return decodeAnsi(bytes.constData(), bytes.size());
    QString text = decoder->decode(bytes);
    // Reset so that a multibyte sequence cut off at the end of this run does not join the first
    // bytes of the next one.
    decoder->resetState();
    return text;
}

} // namespace RtfCodePage
