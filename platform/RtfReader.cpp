/*
 * Reads RTF bytes into a QTextDocument at a cursor, as formatted text, paragraphs, tab stops,
 * links and pictures. Parser walks the bytes once. Each brace pushes a copy of the current Group
 * and each closing brace pops it, so character, paragraph and destination settings end with their
 * group. Body text is gathered first as raw bytes in the active code page, then as decoded
 * characters. It is written to the cursor as one run whenever the character state changes, a
 * paragraph ends, a picture goes in, or parsing finishes. Paragraph breaks are held until more
 * content follows. RtfReader::insert runs the whole parse inside one edit block.
 */
#include "platform/RtfReader.h"

#include "platform/MetafileRenderer.h"
#include "platform/RtfCodePage.h"
#include "platform/RtfMetafile.h"

#include <QAtomicInt>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

// Deeper groups are read as part of their parent, so a hostile file cannot
// grow the state stack without bound.
constexpr int MaxGroupDepth = 256;
// Longer control words are not looked up at all; every name in the keyword table is shorter.
constexpr int MaxKeywordLength = 32;
// Half points, so text without \fs gets 24 / 2.0 = 12 points in charFormat.
constexpr int DefaultHalfPoints = 24;
// Once this many distinct character states are cached, charFormat empties the cache and starts
// over.
constexpr size_t FormatCacheSize = 32;
// 1440 twips per inch over 96 pixels per inch; every twip length becomes pixels through this
// divisor.
constexpr double TwipsPerPixel = 15.0;

// Where the bytes of the current group go: addByte and addChar switch on it, and only Text reaches
// the document.
enum class Dest : quint8 {
    Text,       // shown in the body
    FontTable,
    ColorTable,
    Picture,
    Upr,        // {\upr ansi-group {\*\ud unicode-group}}: only the second shows
    UprChild,   // a group just opened inside \upr, not yet known
    Shape,      // a drawing shape's properties: only its picture shows
    ShapeName,  // the name of one shape property
    FieldInst,  // a field's instruction, read for the address of links
};

// What a control word does. Several names can map to one value; for example, every underline style
// becomes Ul.
enum class Word : quint8 {
    // document
    Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    // destinations
    FontTable, ColorTable, Pict, ShpPict, FldRslt, Upr, Ud, Skip, ShownGroup, ListLabel, FootnoteMark,
    ShapeInst, ShapeName, ShapeProperty, ShapeResult, Field, FieldInst,
    // font and colour tables
    F, FCharset, Cpg, Red, Green, Blue,
    // characters
    Plain, Fs, B, I, Ul, UlNone, Strike, Caps, SmallCaps, Cf, Cb, Highlight, V, Super, Sub, NoSuperSub,
    // paragraphs
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tqr, Tqc, Tqdec,
    Par, SoftBreak, Line, Tab, Cell, Char,
    // pictures
    PngBlip, JpegBlip, DiBitmap, WMetafile, EmfBlip, OtherPicture, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

// An entry of the keyword table; character holds the character to insert and is read only for
// Word::Char.
struct Keyword
{
    Word word;
    char16_t character = 0; // for Word::Char
};

// Built once, on the first call, as a function-local static; Parser::controlWord looks up every
// control word here.
const QHash<QByteArray, Keyword> &keywords()
{
    static const QHash<QByteArray, Keyword> table = [] {
        QHash<QByteArray, Keyword> t;
        const std::pair<const char *, Word> words[] = {
            {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
            {"ansicpg", Word::AnsiCpg}, {"deff", Word::Deff}, {"uc", Word::Uc}, {"u", Word::U},
            {"bin", Word::Bin},
            {"fonttbl", Word::FontTable}, {"colortbl", Word::ColorTable}, {"pict", Word::Pict},
            {"shppict", Word::ShpPict}, {"fldrslt", Word::FldRslt}, {"upr", Word::Upr}, {"ud", Word::Ud},
            {"fldinst", Word::FieldInst}, {"listtext", Word::ListLabel}, {"pntext", Word::ListLabel}, {"field", Word::Field},
            {"chftn", Word::FootnoteMark},
            {"result", Word::ShownGroup}, {"shprslt", Word::ShapeResult}, {"shpinst", Word::ShapeInst},
            {"sn", Word::ShapeName}, {"sp", Word::ShapeProperty}, {"sv", Word::ShapeProperty},
            {"f", Word::F}, {"fcharset", Word::FCharset}, {"cpg", Word::Cpg},
            {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
            {"plain", Word::Plain}, {"fs", Word::Fs}, {"b", Word::B}, {"i", Word::I},
            {"ul", Word::Ul}, {"uld", Word::Ul}, {"uldb", Word::Ul}, {"ulw", Word::Ul}, {"ulwave", Word::Ul},
            {"uldash", Word::Ul}, {"uldashd", Word::Ul}, {"uldashdd", Word::Ul}, {"ulhwave", Word::Ul},
            {"ulldash", Word::Ul}, {"ulth", Word::Ul}, {"ulthd", Word::Ul}, {"ulthdash", Word::Ul},
            {"ululdbwave", Word::Ul}, {"ulnone", Word::UlNone},
            {"strike", Word::Strike}, {"striked", Word::Strike}, {"caps", Word::Caps}, {"scaps", Word::SmallCaps},
            {"cf", Word::Cf}, {"cb", Word::Cb}, {"chcbpat", Word::Cb}, {"highlight", Word::Highlight},
            {"v", Word::V}, {"webhidden", Word::V},
            {"super", Word::Super}, {"sub", Word::Sub}, {"nosupersub", Word::NoSuperSub},
            {"pard", Word::Pard}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc}, {"qj", Word::Qj},
            {"qd", Word::Qj}, {"li", Word::Li}, {"ri", Word::Ri}, {"fi", Word::Fi}, {"sb", Word::Sb},
            {"sa", Word::Sa}, {"sl", Word::Sl}, {"slmult", Word::SlMult}, {"tx", Word::Tx}, {"tb", Word::Tx}, {"tqr", Word::Tqr}, {"tqc", Word::Tqc},
            {"tqdec", Word::Tqdec},
            {"par", Word::Par}, {"sect", Word::SoftBreak}, {"page", Word::SoftBreak},
            {"column", Word::SoftBreak}, {"line", Word::Line}, {"tab", Word::Tab},
            {"cell", Word::Cell}, {"nestcell", Word::Cell},
            {"pngblip", Word::PngBlip}, {"jpegblip", Word::JpegBlip}, {"dibitmap", Word::DiBitmap},
            {"wbitmap", Word::OtherPicture}, {"wmetafile", Word::WMetafile},
            {"emfblip", Word::EmfBlip}, {"macpict", Word::OtherPicture},
            {"pmmetafile", Word::OtherPicture},
            {"picw", Word::PicW}, {"pich", Word::PicH}, {"picwgoal", Word::PicWGoal},
            {"pichgoal", Word::PicHGoal}, {"picscalex", Word::PicScaleX}, {"picscaley", Word::PicScaleY},
        };
        // Keywords with a fixed meaning; the parameter, if any, is passed separately to
        // Parser::keyword.
        for (const auto &[name, word] : words)
            t.insert(QByteArray(name), Keyword{word});

        // Control words that stand for one character are inserted through addChar like any other
        // text.
        const std::pair<const char *, char16_t> characters[] = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018},
            {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D}, {"zwnj", 0x200C},
            {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
        };
        for (const auto &[name, character] : characters)
            t.insert(QByteArray(name), Keyword{Word::Char, character});

        // Destinations that never show in the body, skipped by name whether
        // or not the file marks them with \*.
        const char *skipped[] = {
            "annotation", "atnauthor", "atndate", "atnicn", "atnid", "atnparent", "atnref", "atntime",
            "atrfend", "atrfstart", "author", "background", "bkmkend", "bkmkstart", "blipuid", "buptim",
            "category", "colorschememapping", "comment", "company", "creatim", "datafield", "datastore",
            "defchp", "defpap", "do", "doccomm", "docvar", "dptxbxtext", "falt", "fchars", "ffdeftext",
            "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl", "ffname", "ffstattext", "file",
            "filetbl", "fldtype", "fname", "fontemb", "fontfile", "footer", "footerf",
            "footerl", "footerr", "footnote", "formfield", "ftncn", "ftnsep", "ftnsepc", "aftncn",
            "aftnsep", "aftnsepc", "generator", "gridtbl", "header", "headerf", "headerl", "headerr",
            "hlfr", "hlinkbase", "hlloc", "hlsrc", "hsv", "info", "keycode", "keywords",
            "latentstyles", "lchars", "levelnumbers", "leveltext", "lfolevel", "linkval", "list",
            "listlevel", "listname", "listoverride", "listoverridetable", "listpicture",
            "liststylename", "listtable", "lsdlockedexcept", "mailmerge", "manager", "mmathPr",
            "nesttableprops", "nextfile", "nonesttables", "nonshppict", "objalias", "objclass",
            "objdata", "objname", "objsect", "objtime", "oldcprops", "oldpprops", "oldsprops",
            "oldtprops", "oleclsid", "operator", "panose", "password", "passwordhash", "pgdsc",
            "pgdsctbl", "pgptbl", "picprop", "pn", "pnseclvl", "pntxta", "pntxtb", "printim",
            "private", "propname", "protend", "protstart", "protusertbl", "pxe", "revtbl", "revtim",
            "rsidtbl", "rxe", "shptxt", "stylesheet", "subject", "tc",
            "template", "themedata", "title", "txe", "userprops", "wgrffmtfilter", "windowcaption",
            "writereservation", "writereservhash", "xe", "xform", "xmlattrname", "xmlattrvalue",
            "xmlclose", "xmlname", "xmlnstbl", "xmlopen", "htmltag", "mhtmltag", "factoidname",
            "ebcstart", "ebcend", "hl", "g", "tsrowd", "fldinstresult", "docinfo", "listoverrides",
        };
        // All of these lead to skipGroup, which drops the rest of the enclosing group. controlWord
        // ignores them in the document's own group.
        for (const char *name : skipped)
            t.insert(QByteArray(name), Keyword{Word::Skip});
        return t;
    }();
    return table;
}

// The character formatting in force. It is compared field by field to decide where one text run
// ends, and it is the key of the format cache.
struct CharState
{
    int font = -1;
    int halfPoints = DefaultHalfPoints;
    // Both colours are indexes into the colour table. Index 0 and indexes past its end leave the
    // colour unset in charFormat.
    int foreground = 0;
    int background = 0;
    qint8 vertical = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    qint8 capitals = 0; // 1 all capitals, 2 small capitals
    bool hidden = false;
    // Set by \fldrslt; because each group has its own copy, the link ends when the field result's
    // group closes.
    int link = 0; // 1-based index of the link address, 0 for none

    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && foreground == o.foreground
            && background == o.background && vertical == o.vertical && bold == o.bold
            && italic == o.italic && underline == o.underline && strike == o.strike && capitals == o.capitals
            && hidden == o.hidden
            && link == o.link;
    }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

// Paragraph settings; indents, spacing and tab positions are in twips, bounded by twips().
struct ParaState
{
    int alignment = 0; // 0 left, 1 right, 2 centre, 3 justified
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    // With \slmult on, a positive value is in 240ths of a line; otherwise it is in twips.
    int lineSpacing = 0; // \sl: > 0 at least, < 0 exactly, in twips or 240ths of a line
    bool lineMultiple = false;
    // Tab stops in twips from the margin, with their kinds.
    static constexpr int MaxTabs = 16;
    // Filled in the order the file gives; blockFormat sorts them when it converts.
    std::array<int, MaxTabs> tabs{};
    std::array<quint8, MaxTabs> tabKinds{};
    int tabCount = 0;
    // Set by \tqr, \tqc and \tqdec. It applies to the next \tx only and then goes back to LeftTab.
    quint8 nextTabKind = QTextOption::LeftTab;
};

// The parsing state of one brace group. openGroup copies the parent's Group whole, so a change
// inside a group is undone when it closes.
struct Group
{
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text;
    int uc = 1;
    // True inside \listtext and \pntext, where addChar turns private-use symbol bullets into
    // U+2022.
    bool listLabel = false;
    CharState chr;
    ParaState para;
};

// A font table entry; a codePage of 0 means the document's code page applies.
struct Font
{
    QString family;
    int codePage = 0;
};

// The picture of the \pict group being read, with its size words and the bytes decoded so far.
struct Picture
{
    Word type = Word::OtherPicture;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    int mappingMode = 0;
    QByteArray data;
    // The first hex digit of a byte whose second digit has not arrived, or -1 when none is
    // waiting.
    int highNibble = -1;
};

// The size a picture shows at: its goal size when it has one, else its own,
// each side then scaled by its percentage.
QSizeF shownSize(const Picture &picture, QSizeF own)
{
    // Example: a goal of 1440 x 720 twips gives 96 x 48 pixels; \picscalex50 then halves the width
    // to 48.
    double width = own.width();
    double height = own.height();
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        width = picture.goalWidth / TwipsPerPixel;
        height = picture.goalHeight / TwipsPerPixel;
    }
    // Scales above 1000% count as 1000%; zero or negative scales are ignored.
    if (picture.scaleX > 0 && picture.scaleX != 100)
        width = width * qMin(picture.scaleX, 1000) / 100.0;
    if (picture.scaleY > 0 && picture.scaleY != 100)
        height = height * qMin(picture.scaleY, 1000) / 100.0;
    // The result always lies between 1 and 100000 pixels on each side, so a broken size cannot
    // make an empty or huge image.
    return QSizeF(qBound(1.0, width, 100000.0), qBound(1.0, height, 100000.0));
}

// Copies the RTF size words along with the bytes, so the metafile can be written back with its
// original description.
RtfMetafile metafileOf(const Picture &picture)
{
    RtfMetafile metafile;
    metafile.kind = picture.type == Word::EmfBlip ? RtfMetafile::Kind::Emf : RtfMetafile::Kind::Wmf;
    metafile.mappingMode = picture.mappingMode;
    metafile.width = picture.width;
    metafile.height = picture.height;
    metafile.goalWidth = picture.goalWidth;
    metafile.goalHeight = picture.goalHeight;
    metafile.scaleX = picture.scaleX;
    metafile.scaleY = picture.scaleY;
    metafile.data = picture.data;
    return metafile;
}

// Returns -1 for any other character. Callers use this to ignore the spaces and line ends between
// hex digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Lengths beyond a few metres mean a broken file; keeping them small also
// keeps sums of them from overflowing.
int twips(int value)
{
    // Bounds a length to plus or minus 100000 twips. Example: \li99999999 becomes 100000.
    return qBound(-100000, value, 100000);
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads size bytes at offset as a little-endian unsigned number; callers keep offset + size inside
// data.
quint32 readLe(const QByteArray &data, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    return value;
}

// A device-independent bitmap lacks the file header that image readers
// want; build one from the bitmap's own header.
QImage imageFromDib(const QByteArray &dib)
{
    // Twelve bytes is the smallest bitmap header; anything shorter cannot be a bitmap.
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = readLe(dib, 0, 4);
    // The header's own size must be at least the smallest header and fit inside the data.
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteSize = 0;
    // A 12-byte core header: the bit count is at offset 10, and palette entries are 3 bytes each.
    if (headerSize == 12) {
        const quint32 bits = readLe(dib, 10, 2);
        paletteSize = bits <= 8 ? (1u << bits) * 3 : 0;
    } else if (headerSize >= 40) {
        const quint32 bits = readLe(dib, 14, 2);
        const quint32 compression = readLe(dib, 16, 4);
        const quint32 used = readLe(dib, 32, 4);
        if (used > 256)
            return {};
        paletteSize = (used ? used : (bits <= 8 ? (1u << bits) : 0)) * 4;
        // With a 40-byte header, these two compressions put 3 or 4 colour masks of 4 bytes each
        // before the pixels, so they count toward the pixel offset.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            paletteSize += compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    // The 14-byte file header, then the bitmap header, palette and masks. Example: a 40-byte
    // header at 8 bits with 0 used colours gives 256 * 4 = 1024, so the offset is 14 + 40 + 1024 =
    // 1078.
    const quint32 offset = 14 + headerSize + paletteSize;
    const quint32 fileSize = 14 + quint32(dib.size());
    // A header that claims more than the data holds means the pixels would start past the end, so
    // the bitmap is dropped.
    if (offset > fileSize)
        return {};
    // The file header is "BM" followed by the file size, a reserved zero and the pixel offset,
    // each written as 4 little-endian bytes.
    QByteArray file("BM");
    for (quint32 value : {fileSize, 0u, offset}) {
        for (int i = 0; i < 4; ++i)
            file.append(char((value >> (8 * i)) & 0xFF));
    }
    file.append(dib);
    return QImage::fromData(file, "BMP");
}

// The address of a HYPERLINK field: HYPERLINK "address" or, for a place
// in the document, HYPERLINK \l "bookmark".
QString linkAddress(const QString &instruction)
{
    // Splits the instruction into words. Quotes group spaces into one word, and a closing quote
    // ends a word even when it is empty.
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : instruction) {
        if (c == u'"') {
            quoted = !quoted;
            if (!quoted) {
                words.append(word);
                word.clear();
            }
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    // Any field other than HYPERLINK (PAGE, TOC and so on) gives no address.
    if (words.value(0).compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    // Example: HYPERLINK \l "top" gives #top, and HYPERLINK "a.htm" \o "tip" gives a.htm, because
    // the first word without a backslash is the address.
    for (int i = 1; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String("\\l"))
            return words.value(i + 1).isEmpty() ? QString() : u'#' + words.value(i + 1);
        if (!words.at(i).startsWith(u'\\'))
            return words.at(i);
        // These switches take an argument, which is stepped over so that it is not taken for the
        // address.
        if (words.at(i) == QLatin1String("\\o") || words.at(i) == QLatin1String("\\t"))
            ++i; // the tip or the target frame
    }
    return {};
}

// Single-pass RTF reader. run() drives it; the other members are called from there and share the
// group stack and the pending text buffers.
class Parser
{
public:
    // The cursor's selection is removed right away, and everything read goes in at the cursor,
    // which moves along as text goes in.
    Parser(const QByteArray &rtf, QTextCursor &cursor);
    void run();

private:
    Group &state() { return m_groups.back(); }
    const Group &state() const { return m_groups.back(); }

    void openGroup();
    void closeGroup();
    void skipGroup();
    void controlWord();
    void controlSymbol(char symbol);
    void keyword(const Keyword &keyword, bool hasParam, int param);
    bool destinationKeyword(Word word);
    void addText(const char *begin, const char *end);
    void addByte(char byte);
    void addChar(char16_t c);
    void skipAfterUnicode();

    void noteFormat();
    void flushBytes();
    void flushText();
    void beginContent();
    void paragraphBreak();
    void softBreak();
    void finish();

    void commitFont();
    int fontCodePage();
    char16_t unicodeChar(int param) const;
    void commitColor();
    void finishPicture();
    void insertMetafile(const Picture &picture);
    void insertImage(const QImage &image, QSizeF size, const RtfMetafile *metafile = nullptr);

    int codePage() const;
    QTextCharFormat charFormat(const CharState &chr) const;
    QTextBlockFormat blockFormat(const ParaState &para) const;

    // The read position, advancing through the data; nothing is read at or past m_end.
    const char *m_pos;
    const char *const m_end;
    QTextCursor &m_cursor;
    // The document behind the cursor, where image resources are registered.
    QTextDocument *m_document;
    RtfCodePage::Decoder m_decoder;

    // The first entry stands for the state outside every brace and is never popped; the document's
    // own {\rtf group is the second.
    std::vector<Group> m_groups;
    // Opening braces past MaxGroupDepth that pushed nothing; their closing braces are counted off
    // here instead of popping real groups.
    int m_overflowDepth = 0;
    // Set by \* and consumed by the next control word, which decides whether an unknown
    // destination is skipped.
    bool m_starPending = false;
    int m_unicodeSkip = 0;
    // Set when the document's own group closes; run() stops there and ignores anything that
    // follows.
    bool m_done = false;
    // The number shown for the last \chftn, counted up through the document.
    int m_footnotes = 0;

    // The document's code page, used for text in fonts without a code page of their own.
    int m_ansiCodePage = RtfCodePage::Ansi;
    // The \deff font, used for text with no \f and after \plain.
    int m_defaultFont = -1;
    std::map<int, Font> m_fonts;
    // The font table entry being read, or -1 before its \f.
    int m_fontNumber = -1;
    // Name bytes still in their code page, decoded when the entry ends or a Unicode character
    // breaks in.
    QByteArray m_fontName;
    // The part of the name already decoded; it goes before m_fontName so characters keep their
    // order.
    QString m_fontNameText;
    // The colour table in file order. An entry with no components is an invalid QColor, which
    // leaves text in its default colour.
    std::vector<QColor> m_colors;
    // Each component is -1 until its word is seen in the current entry; commitColor resets all
    // three.
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;
    Picture m_picture;
    // A field instruction's bytes, capped at 4096, decoded and parsed once the instruction's
    // outermost group closes.
    QByteArray m_fieldInstruction;
    // The address found in the last instruction, waiting for the field's \fldrslt to claim it.
    QString m_fieldLink;
    // Every address claimed so far; CharState::link indexes this list from 1.
    QStringList m_links;
    QByteArray m_shapeName;
    // The name given by the last \sn. A \pict is shown inside a shape only while this is "pib".
    QByteArray m_shapeProperty;
    // Set when a shape's own picture was inserted, so its \shprslt copy is skipped instead of
    // showing the picture twice.
    bool m_shapePictureShown = false;

    // Text waiting to be inserted with one format: bytes still in their
    // code page, then decoded characters.
    QByteArray m_bytes;
    // The code page that m_bytes is in. A run in another page first flushes the bytes gathered so
    // far.
    int m_bytesCodePage = RtfCodePage::Ansi;
    QString m_text;
    // The character state of everything in m_bytes and m_text; flushText inserts them with this
    // state's format.
    CharState m_textState;
    // Set by every keyword and group change, so noteFormat only compares states when something
    // could have changed.
    bool m_formatChanged = true;
    // Documents switch between a handful of formats again and again.
    mutable std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;

    // A paragraph break has been read but no block inserted yet; beginContent inserts it once more
    // content follows.
    bool m_parPending = false;
    // The paragraph settings in force at the pending break; they belong to the paragraph that
    // break ends.
    ParaState m_pendingPara;
    // The paragraph settings in force where text was last added.
    ParaState m_lastPara;
    // Whether finish may set the format of the cursor's block: true when the reader started that
    // block or found it empty.
    bool m_ownsLastBlock;
    // Whether the cursor started at the end of the document, which decides what finish does with a
    // trailing \par.
    bool m_atDocumentEnd;
};

Parser::Parser(const QByteArray &rtf, QTextCursor &cursor)
    : m_pos(rtf.constData())
    , m_end(rtf.constData() + rtf.size())
    , m_cursor(cursor)
    , m_document(cursor.document())
{
    // Only a starting capacity; the stack is limited by MaxGroupDepth.
    m_groups.reserve(64);
    m_groups.push_back(Group());
    m_cursor.removeSelectedText();
    // A block of length 1 holds only its separator, so it has no text of its own that a new format
    // would change.
    m_ownsLastBlock = m_cursor.block().length() <= 1;
    QTextCursor end(m_cursor);
    end.movePosition(QTextCursor::End);
    m_atDocumentEnd = end.position() == m_cursor.position();
}

// Dispatches on each byte until the data ends or the document's group closes; finish() then writes
// out whatever is still pending.
void Parser::run()
{
    while (m_pos < m_end && !m_done) {
        const char c = *m_pos++;
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            // A backslash as the very last byte escapes nothing and is dropped.
            if (m_pos >= m_end)
                break;
            if (isLetter(*m_pos))
                controlWord();
            else
                controlSymbol(*m_pos++);
            break;
        // Raw line ends and NUL bytes are not text in RTF; a paragraph needs \par or a backslash
        // before the line end.
        case '\r':
        case '\n':
        case '\0':
            break;
        default: {
            // Collects plain bytes up to the next brace, backslash or line end, so that a whole
            // run goes through addText at once.
            const char *run = m_pos - 1;
            while (m_pos < m_end && *m_pos != '{' && *m_pos != '}' && *m_pos != '\\' && *m_pos != '\r'
                   && *m_pos != '\n' && *m_pos != '\0')
                ++m_pos;
            // Text before the first opening brace is outside the document and is dropped.
            if (m_groups.size() > 1) // not before the document's group opens
                addText(run, m_pos);
            break;
        }
        }
    }
    finish();
}

void Parser::openGroup()
{
    m_unicodeSkip = 0;
    m_starPending = false;
    // Beyond the limit nothing is pushed, so the deeper groups share the state of the deepest real
    // group.
    if (int(m_groups.size()) >= MaxGroupDepth) {
        ++m_overflowDepth;
        return;
    }
    Group child = state();
    if (child.dest == Dest::Upr)
        child.dest = Dest::UprChild;
    m_groups.push_back(child);
    m_formatChanged = true;
}

// The closing group's destination is acted on, then the group is popped, then the parent may
// finish a picture or a field instruction.
void Parser::closeGroup()
{
    m_unicodeSkip = 0;
    m_starPending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    const Dest closing = state().dest;
    // The last font entry may end with the brace instead of ';', so it is committed here.
    if (closing == Dest::FontTable)
        commitFont();
    // When the name group of a shape property closes, its name becomes the property the following
    // \sv values belong to.
    if (closing == Dest::ShapeName)
        m_shapeProperty = m_shapeName.trimmed();
    const bool instructionEnds = closing == Dest::FieldInst;
    // A closing brace with no document group open ends the parse without popping the root group.
    if (m_groups.size() <= 1) {
        m_done = true; // the document's own group has ended
        return;
    }
    m_groups.pop_back();
    m_formatChanged = true;
    // Only the outermost \pict group's close inserts the picture; groups nested inside it, such as
    // \*\blipuid, are skipped.
    if (closing == Dest::Picture && state().dest != Dest::Picture)
        finishPicture();
    // The instruction is decoded in the document's code page when its outermost group closes, and
    // its address waits for \fldrslt.
    if (instructionEnds && state().dest != Dest::FieldInst)
        m_fieldLink = linkAddress(m_decoder.decode(m_fieldInstruction, m_ansiCodePage));
    // Popping back to the root means the document group just closed, so the rest of the data is
    // ignored.
    if (m_groups.size() == 1)
        m_done = true;
}

// Passes over the rest of the current group without looking at it: only
// braces, escapes and the length of binary data matter.
void Parser::skipGroup()
{
    int depth = 1;
    while (m_pos < m_end) {
        const char c = *m_pos++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                break;
        } else if (c == '\\' && m_pos < m_end) {
            // A control symbol is stepped over as a whole, so \{ and \} never change the depth.
            if (!isLetter(*m_pos)) {
                ++m_pos;
                continue;
            }
            const char *word = m_pos;
            while (m_pos < m_end && isLetter(*m_pos))
                ++m_pos;
            // The data after \bin may hold brace bytes, so its length is read and that many bytes
            // are passed over.
            const bool bin = m_pos - word == 3 && qstrncmp(word, "bin", 3) == 0;
            qint64 length = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                // Digits stop counting once the length exceeds the remaining data, which keeps the
                // number from overflowing.
                if (length < m_end - m_pos)
                    length = length * 10 + (*m_pos - '0');
                ++m_pos;
            }
            // The one space after a control word is its delimiter, not data.
            if (m_pos < m_end && *m_pos == ' ')
                ++m_pos;
            if (bin)
                m_pos += qMin<qint64>(length, m_end - m_pos);
        }
    }
    m_unicodeSkip = 0;
    m_starPending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    // At the top level there is no group to pop, and the parse ends.
    if (m_groups.size() > 1) {
        m_groups.pop_back();
        m_formatChanged = true;
    }
    if (m_groups.size() <= 1)
        m_done = true;
}

// Reads the letters, an optional sign and digits, then the single delimiting space. Example:
// "\li-360 " gives li with parameter -360 and consumes the space.
void Parser::controlWord()
{
    const char *word = m_pos;
    while (m_pos < m_end && isLetter(*m_pos))
        ++m_pos;
    const int wordLength = int(m_pos - word);

    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    // A minus sign counts only when a digit follows; otherwise it stays in the data as text.
    if (m_pos < m_end && *m_pos == '-' && m_pos + 1 < m_end && isDigit(m_pos[1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_end && isDigit(*m_pos)) {
        hasParam = true;
        // Digits past 100000000000 are consumed but no longer added, so the value cannot overflow
        // before it is clamped.
        if (value < 100000000000LL)
            value = value * 10 + (*m_pos - '0');
        ++m_pos;
    }
    if (m_pos < m_end && *m_pos == ' ')
        ++m_pos;
    // Clamped to the int range, so a huge number acts as the largest int instead of wrapping.
    value = qBound<qint64>(-2147483647LL, negative ? -value : value, 2147483647LL);

    if (m_unicodeSkip > 0) {
        --m_unicodeSkip;
        if (wordLength == 3 && qstrncmp(word, "bin", 3) == 0)
            m_pos += qBound(qint64(0), value, qint64(m_end - m_pos));
        return;
    }

    const bool star = m_starPending;
    m_starPending = false;
    const auto &table = keywords();
    // fromRawData lets the lookup use the bytes in place, without copying the word.
    const auto found = wordLength <= MaxKeywordLength
        ? table.constFind(QByteArray::fromRawData(word, wordLength))
        : table.constEnd();

    if (state().dest == Dest::UprChild) {
        if (found != table.constEnd() && found->word == Word::Ud) {
            state().dest = state().uprOuter;
            return;
        }
        skipGroup();
        return;
    }
    // Unknown words are ignored, except after \*, where they open an unknown destination that is
    // skipped whole.
    if (found == table.constEnd()) {
        // Two groups means the current group is the document's own; skipping it would end the
        // parse.
        if (star && m_groups.size() > 2)
            skipGroup();
        return;
    }
    // \* before a known word this reader does not read as a destination still means the whole
    // group is an unknown destination.
    if (star && !destinationKeyword(found->word) && m_groups.size() > 2) {
        skipGroup();
        return;
    }
    // A destination word loose in the document's own group would swallow
    // the whole document: ignore it there.
    if (m_groups.size() <= 2 && m_overflowDepth == 0
        && (destinationKeyword(found->word) || found->word == Word::Skip))
        return;
    // The parameter is 0 when hasParam is false; keyword tells the two apart through hasParam.
    keyword(*found, hasParam, int(value));
}

// Destinations a \* may introduce that this reader shows or reads.
bool Parser::destinationKeyword(Word word)
{
    switch (word) {
    case Word::FontTable:
    case Word::ColorTable:
    case Word::Pict:
    case Word::ShpPict:
    case Word::FldRslt:
    case Word::FieldInst:
    case Word::Upr:
    case Word::Ud:
    case Word::ShownGroup:
    case Word::ListLabel:
    case Word::ShapeInst:
    case Word::ShapeResult:
        return true;
    default:
        return false;
    }
}

void Parser::controlSymbol(char symbol)
{
    // \'hh takes exactly two hex digits. With bad digits nothing is consumed and no byte is added,
    // but the escape still counts as one fallback character.
    if (symbol == '\'') {
        int byte = -1;
        if (m_end - m_pos >= 2) {
            const int high = hexValue(m_pos[0]);
            const int low = hexValue(m_pos[1]);
            if (high >= 0 && low >= 0) {
                byte = high * 16 + low;
                m_pos += 2;
            }
        }
        if (m_unicodeSkip > 0) {
            --m_unicodeSkip;
            return;
        }
        if (byte >= 0)
            addByte(char(byte));
        return;
    }
    if (m_unicodeSkip > 0) {
        --m_unicodeSkip;
        return;
    }
    if (state().dest == Dest::UprChild) {
        if (symbol != '*')
            skipGroup();
        return;
    }
    switch (symbol) {
    case '*':
        m_starPending = true;
        break;
    // An escaped brace or backslash is a literal byte of the current destination.
    case '\\':
    case '{':
    case '}':
        addByte(symbol);
        break;
    case '~':
        addChar(0x00A0);
        break;
    case '_':
        addChar(0x2011);
        break;
    case '-':
        addChar(0x00AD);
        break;
    // A backslash followed by a raw line end is a paragraph break, the same as \par.
    case '\r':
    case '\n':
        paragraphBreak();
        break;
    case '\t':
        addChar(u'\t');
        break;
    // The remaining symbols (\: index subentry, \| formula) insert nothing.
    default:
        break; // \: index subentry, \| formula
    }
}

// Applies one keyword to the current group's state or to the parser's tables; toggles are on
// without a parameter or with a nonzero one, so \b is on and \b0 is off.
void Parser::keyword(const Keyword &kw, bool hasParam, int param)
{
    Group &g = state();
    CharState &chr = g.chr;
    ParaState &para = g.para;
    const bool on = !hasParam || param != 0;
    switch (kw.word) {
    case Word::Ansi: m_ansiCodePage = RtfCodePage::Ansi; break;
    case Word::Mac: m_ansiCodePage = RtfCodePage::MacRoman; break;
    case Word::Pc: m_ansiCodePage = 437; break;
    case Word::Pca: m_ansiCodePage = 850; break;
    // \ansicpg without a positive parameter falls back to windows-1252.
    case Word::AnsiCpg: m_ansiCodePage = param > 0 ? param : RtfCodePage::Ansi; break;
    case Word::Deff: m_defaultFont = param; break;
    case Word::Uc: g.uc = qBound(0, param, 8); break;
    case Word::U:
        // RTF writes characters above 32767 as negative numbers. Out-of-range values insert
        // nothing but still start a fallback skip.
        if (hasParam) {
            if (param >= -32768 && param <= 65535)
                addChar(unicodeChar(param));
            // The next uc characters are the ANSI fallback of the character just inserted, and
            // they are dropped.
            m_unicodeSkip = g.uc;
        }
        break;
    case Word::Bin: {
        // The length is bounded by what remains of the data. Only a picture keeps the bytes;
        // anywhere else they are passed over.
        const qint64 length = qBound(qint64(0), qint64(hasParam ? param : 0), qint64(m_end - m_pos));
        if (g.dest == Dest::Picture)
            m_picture.data.append(m_pos, length);
        m_pos += length;
        break;
    }
    case Word::FontTable: g.dest = Dest::FontTable; m_fontNumber = -1; break;
    // A new colour table replaces any earlier one, and the components start unset.
    case Word::ColorTable:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        break;
    // Shapes are read only in body text; a shape inside any other destination is skipped.
    case Word::ShapeInst:
        if (g.dest == Dest::Text) {
            g.dest = Dest::Shape;
            m_shapeProperty.clear();
            m_shapePictureShown = false;
        } else {
            skipGroup();
        }
        break;
    case Word::ShapeName:
        if (g.dest == Dest::Shape) {
            g.dest = Dest::ShapeName;
            m_shapeName.clear();
        } else {
            skipGroup();
        }
        break;
    case Word::ShapeProperty:
        if (g.dest != Dest::Shape)
            skipGroup();
        break;
    // The result group is read only when the shape's own picture did not show; the flag is cleared
    // so the next shape starts fresh.
    case Word::ShapeResult:
        // The result repeats the shape for readers that cannot draw it.
        if (m_shapePictureShown) {
            m_shapePictureShown = false;
            skipGroup();
        }
        break;
    case Word::Pict:
        // A picture shows in body text or as a shape's "pib" property; pictures anywhere else are
        // skipped.
        if (g.dest == Dest::Text || (g.dest == Dest::Shape && m_shapeProperty == "pib")) {
            g.dest = Dest::Picture;
            m_picture = Picture();
        } else {
            skipGroup();
        }
        break;
    case Word::ShpPict:
    // These only mark content that shows, so the group keeps its destination.
    case Word::ShownGroup:
    case Word::Ud:
        break;
    // A new field drops any address left over from an earlier field that had no result.
    case Word::Field:
        m_fieldLink.clear();
        break;
    case Word::FieldInst:
        if (g.dest == Dest::Text) {
            g.dest = Dest::FieldInst;
            m_fieldInstruction.clear();
        } else {
            skipGroup();
        }
        break;
    case Word::FldRslt:
        // The result group's text becomes a link to the pending address; the address is used once
        // and the list is capped at 100000.
        if (!m_fieldLink.isEmpty() && m_links.size() < 100000) {
            m_links.append(m_fieldLink);
            chr.link = int(m_links.size());
            m_fieldLink.clear();
        }
        break;
    case Word::ListLabel: g.listLabel = true; break;
    case Word::FootnoteMark:
        // Footnote marks become consecutive numbers, inserted as ordinary text in the current
        // format.
        if (g.dest == Dest::Text && !chr.hidden) {
            const QByteArray mark = QByteArray::number(++m_footnotes);
            addText(mark.constBegin(), mark.constEnd());
        }
        break;
    case Word::Upr: g.uprOuter = g.dest; g.dest = Dest::Upr; break;
    case Word::Skip: skipGroup(); break;
    case Word::F:
        // In the font table, \f starts a new entry and commits the one before it; in text it
        // selects the font.
        if (g.dest == Dest::FontTable) {
            commitFont();
            m_fontNumber = param;
        } else {
            chr.font = param;
        }
        break;
    case Word::FCharset:
        // \fcharset fills the code page only when none is set, and \cpg always overwrites it, so
        // \cpg wins whatever their order.
        if (g.dest == Dest::FontTable && m_fontNumber >= 0 && !m_fonts[m_fontNumber].codePage)
            m_fonts[m_fontNumber].codePage = RtfCodePage::fromCharset(param);
        break;
    case Word::Cpg:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0 && param > 0)
            m_fonts[m_fontNumber].codePage = param;
        break;
    case Word::Red: m_red = qBound(0, param, 255); break;
    case Word::Green: m_green = qBound(0, param, 255); break;
    case Word::Blue: m_blue = qBound(0, param, 255); break;
    // \plain resets every character property and goes back to the default font, not to "no font".
    case Word::Plain: chr = CharState(); chr.font = m_defaultFont; break;
    // Sizes are capped at 3276 half points, or 1638 points; zero or negative sizes give the
    // default 12 points.
    case Word::Fs: chr.halfPoints = param > 0 ? qMin(param, 3276) : DefaultHalfPoints; break;
    case Word::B: chr.bold = on; break;
    case Word::I: chr.italic = on; break;
    case Word::Ul: chr.underline = on; break;
    case Word::UlNone: chr.underline = false; break;
    case Word::Strike: chr.strike = on; break;
    case Word::Caps: chr.capitals = on ? 1 : 0; break;
    case Word::SmallCaps: chr.capitals = on ? 2 : 0; break;
    case Word::Cf: chr.foreground = param; break;
    case Word::Cb:
    case Word::Highlight: chr.background = param; break;
    case Word::V: chr.hidden = on; break;
    case Word::Super: chr.vertical = on ? 1 : 0; break;
    case Word::Sub: chr.vertical = on ? -1 : 0; break;
    case Word::NoSuperSub: chr.vertical = 0; break;
    // \pard resets the whole paragraph, its tab stops included.
    case Word::Pard: para = ParaState(); break;
    case Word::Ql: para.alignment = 0; break;
    case Word::Qr: para.alignment = 1; break;
    case Word::Qc: para.alignment = 2; break;
    case Word::Qj: para.alignment = 3; break;
    case Word::Li: para.leftIndent = twips(param); break;
    case Word::Ri: para.rightIndent = twips(param); break;
    case Word::Fi: para.firstIndent = twips(param); break;
    case Word::Sb: para.spaceBefore = twips(param); break;
    case Word::Sa: para.spaceAfter = twips(param); break;
    case Word::Sl: para.lineSpacing = twips(param); break;
    case Word::SlMult: para.lineMultiple = on; break;
    case Word::Tqr: para.nextTabKind = QTextOption::RightTab; break;
    case Word::Tqc: para.nextTabKind = QTextOption::CenterTab; break;
    case Word::Tqdec: para.nextTabKind = QTextOption::DelimiterTab; break;
    case Word::Tx:
        // At most 16 stops are kept; further \tx words are ignored, but each one still resets the
        // kind of the next stop.
        if (para.tabCount < ParaState::MaxTabs) {
            para.tabs[para.tabCount] = twips(param);
            para.tabKinds[para.tabCount] = para.nextTabKind;
            ++para.tabCount;
        }
        para.nextTabKind = QTextOption::LeftTab;
        break;
    case Word::Par:
    // Table cells have no table structure here; each cell ends a paragraph.
    case Word::Cell:
        paragraphBreak();
        break;
    case Word::SoftBreak:
        softBreak();
        break;
    // \line becomes U+2028, which Qt shows as a line break inside the paragraph.
    case Word::Line: addChar(u'\u2028'); break;
    case Word::Tab: addChar(u'\t'); break;
    case Word::Char: addChar(kw.character); break;
    case Word::PngBlip:
    case Word::JpegBlip:
    case Word::DiBitmap:
    case Word::EmfBlip:
    case Word::OtherPicture: m_picture.type = kw.word; break;
    case Word::WMetafile:
        m_picture.type = kw.word;
        // The \wmetafile parameter is the metafile's mapping mode, kept for drawing and for
        // saving.
        m_picture.mappingMode = hasParam ? param : 0;
        break;
    case Word::PicW: m_picture.width = param; break;
    case Word::PicH: m_picture.height = param; break;
    case Word::PicWGoal: m_picture.goalWidth = param; break;
    case Word::PicHGoal: m_picture.goalHeight = param; break;
    case Word::PicScaleX: m_picture.scaleX = param; break;
    case Word::PicScaleY: m_picture.scaleY = param; break;
    }
    // Set after every keyword, even ones that change no format; noteFormat then compares the
    // states to see whether anything really changed.
    m_formatChanged = true;
}

void Parser::addText(const char *begin, const char *end)
{
    // Fallback characters are dropped from the start of the run, one byte each.
    if (m_unicodeSkip > 0) {
        const qsizetype skipped = qMin<qsizetype>(m_unicodeSkip, end - begin);
        m_unicodeSkip -= int(skipped);
        begin += skipped;
    }
    if (begin == end)
        return;
    const Group &g = state();
    if (g.dest == Dest::UprChild) {
        skipGroup();
        return;
    }
    // Visible body text is buffered in its code page as it stands; decoding waits until the code
    // page or format changes.
    if (g.dest == Dest::Text && !g.chr.hidden) {
        m_lastPara = g.para;
        noteFormat();
        const int page = codePage();
        if (page != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = page;
        }
        m_bytes.append(begin, end - begin);
        return;
    }
    // Other destinations need each byte on its own: font names, colour separators, hex picture
    // data and so on.
    for (const char *p = begin; p != end; ++p)
        addByte(*p);
}

void Parser::addByte(char byte)
{
    Group &g = state();
    switch (g.dest) {
    case Dest::Text:
        if (g.chr.hidden)
            return;
        // A raw tab byte goes through addChar, like \tab.
        if (byte == '\t') {
            addChar(u'\t');
            return;
        }
        m_lastPara = g.para;
        noteFormat();
        if (codePage() != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = codePage();
        }
        m_bytes.append(byte);
        break;
    case Dest::FontTable:
        // A ';' ends a font entry. Name bytes are capped at 256 and are kept only after the
        // entry's \f.
        if (byte == ';')
            commitFont();
        else if (m_fontNumber >= 0 && m_fontName.size() < 256)
            m_fontName.append(byte);
        break;
    case Dest::ColorTable:
        if (byte == ';')
            commitColor();
        break;
    case Dest::Picture: {
        // Anything but a hex digit is ignored, so the spaces and line ends in picture data are
        // harmless; an odd final digit is dropped.
        const int nibble = hexValue(byte);
        if (nibble < 0)
            break;
        if (m_picture.highNibble < 0) {
            m_picture.highNibble = nibble;
        } else {
            m_picture.data.append(char(m_picture.highNibble * 16 + nibble));
            m_picture.highNibble = -1;
        }
        break;
    }
    case Dest::UprChild:
        skipGroup();
        break;
    case Dest::ShapeName:
        if (m_shapeName.size() < 64)
            m_shapeName.append(byte);
        break;
    case Dest::FieldInst:
        if (m_fieldInstruction.size() < 4096)
            m_fieldInstruction.append(byte);
        break;
    case Dest::Upr:
    case Dest::Shape:
        break;
    }
}

void Parser::addChar(char16_t c)
{
    const Group &g = state();
    if (g.dest == Dest::FontTable && m_fontNumber >= 0 && m_fontNameText.size() < 256) {
        m_fontNameText += m_decoder.decode(m_fontName, fontCodePage()) + QChar(c);
        m_fontName.clear();
        return;
    }
    if (g.dest != Dest::Text || g.chr.hidden)
        return;
    // Bullets of list labels often come as private-use symbol-font
    // characters that other fonts cannot show.
    if (g.listLabel && c >= 0xF000 && c <= 0xF0FF)
        c = 0x2022;
    m_lastPara = g.para;
    noteFormat();
    // Buffered bytes are decoded before the character goes in, so the text keeps its order.
    flushBytes();
    m_text.append(QChar(c));
}

// Called before any text is buffered. When the group's character state differs from that of the
// buffered text, that text is written out first with its own format.
void Parser::noteFormat()
{
    if (!m_formatChanged)
        return;
    m_formatChanged = false;
    const CharState &chr = state().chr;
    if (chr != m_textState) {
        flushText();
        m_textState = chr;
    }
}

// The code page of the current text: that of its font, or of the default font when it has none;
// failing that, the document's.
int Parser::codePage() const
{
    const int number = state().chr.font >= 0 ? state().chr.font : m_defaultFont;
    const auto found = m_fonts.find(number);
    if (found != m_fonts.end() && found->second.codePage > 0)
        return found->second.codePage;
    return m_ansiCodePage;
}

void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // All buffered bytes are in one code page, because addText and addByte flush whenever the code
    // page changes.
    m_text.append(m_decoder.decode(m_bytes, m_bytesCodePage));
    m_bytes.resize(0); // keeps the buffer for the next run
}

// Writes out all buffered text as one insert with m_textState's format.
void Parser::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    // A \u pair may have lost one half; lone surrogates are not text.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c.isHighSurrogate() && i + 1 < m_text.size() && m_text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            m_text[i] = QChar::ReplacementCharacter;
    }
    // A paragraph break read before this text is inserted first, so the text lands in the new
    // paragraph.
    beginContent();
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.resize(0);
}

// Paragraph breaks wait until something follows them, so that the final
// \par of a file does not leave an empty paragraph behind.
void Parser::beginContent()
{
    if (!m_parPending)
        return;
    m_parPending = false;
    m_cursor.setBlockFormat(blockFormat(m_pendingPara));
    m_cursor.insertBlock(blockFormat(state().para), charFormat(state().chr));
    m_ownsLastBlock = true;
}

void Parser::paragraphBreak()
{
    // \par inside a font table, field instruction or other destination does nothing.
    if (state().dest != Dest::Text)
        return;
    flushText();
    // A break that is still held is inserted first, so two \par in a row leave an empty paragraph
    // between them.
    beginContent();
    m_parPending = true;
    m_pendingPara = state().para;
}

// Section, page and column breaks end a paragraph only when the line already has text, so they
// never add empty paragraphs.
void Parser::softBreak()
{
    if (state().dest != Dest::Text)
        return;
    flushText();
    if (!m_parPending && !m_cursor.atBlockStart())
        paragraphBreak();
}

// Called once when the run loop ends: writes out the remaining text and gives the last paragraph
// its settings.
void Parser::finish()
{
    flushText();
    // At the end of the document a final \par ends the last paragraph;
    // inside other text it is a break of its own.
    if (m_parPending && !m_atDocumentEnd)
        beginContent();
    // A held break gives its settings to the last block; otherwise that block takes the settings
    // last in force where text was added, but only if the reader owns the block.
    if (m_parPending)
        m_cursor.setBlockFormat(blockFormat(m_pendingPara));
    else if (m_ownsLastBlock)
        m_cursor.setBlockFormat(blockFormat(m_lastPara));
}

// The code page for the name of the font entry being read: its own, else the document's.
int Parser::fontCodePage()
{
    const int page = m_fontNumber >= 0 ? m_fonts[m_fontNumber].codePage : 0;
    // A symbol font's own name is spelt in ANSI letters.
    if (page == RtfCodePage::Symbol || page == RtfCodePage::Pictographs)
        return RtfCodePage::Ansi;
    return page > 0 ? page : m_ansiCodePage;
}

// Negative parameters wrap into 0..65535, for example -3913 + 65536 = 61623. In a symbol-charset
// font the character is mapped through fromSymbolPrivateUse.
char16_t Parser::unicodeChar(int param) const
{
    const auto c = char16_t(param < 0 ? param + 65536 : param);
    return codePage() == RtfCodePage::Symbol ? RtfCodePage::fromSymbolPrivateUse(c) : c;
}

// Settles the font's final code page from its family name and the code page read so far.
void settleCodePage(Font &font)
{
    font.codePage = RtfCodePage::forFont(font.family, font.codePage);
    // Its bytes read as the letters it draws, which the installed Symbol
    // font, being symbol-encoded, cannot draw from Unicode: the
    // surrounding font draws them.
    if (font.codePage == RtfCodePage::Symbol)
        font.family.clear();
}

// Does nothing without an entry number or a name; otherwise it stores the trimmed name, so a
// second ';' or the closing brace cannot commit twice.
void Parser::commitFont()
{
    if (m_fontNumber < 0 || (m_fontName.isEmpty() && m_fontNameText.isEmpty()))
        return;
    const QString name = m_fontNameText + m_decoder.decode(m_fontName, fontCodePage());
    m_fonts[m_fontNumber].family = name.trimmed();
    settleCodePage(m_fonts[m_fontNumber]);
    // Cached formats carry the old family names, so they are dropped.
    m_formatCache.clear();
    m_fontName.clear();
    m_fontNameText.clear();
}

// Called at each ';'. An entry with no components stays invalid and means the default colour;
// missing components count as 0.
void Parser::commitColor()
{
    if (m_colors.size() < 4096) {
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back();
        else
            m_colors.emplace_back(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0));
    }
    m_red = m_green = m_blue = -1;
    // Cached formats carry colours by index, so they are dropped.
    m_formatCache.clear();
}

// The picture buffer is emptied before any check, so a dropped picture leaves nothing behind for
// the next one.
void Parser::finishPicture()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    const bool inShape = state().dest == Dest::Shape;
    // Pictures in hidden text, or outside body text and shapes, are dropped.
    if (state().chr.hidden || (state().dest != Dest::Text && !inShape))
        return;
    QImage image;
    switch (picture.type) {
    case Word::PngBlip:
    case Word::JpegBlip:
        image = QImage::fromData(picture.data);
        break;
    case Word::DiBitmap:
        image = imageFromDib(picture.data);
        break;
    case Word::WMetafile:
    case Word::EmfBlip:
        insertMetafile(picture);
        return;
    default:
        return;
    }
    // Bytes that do not decode as an image insert nothing.
    if (image.isNull())
        return;
    insertImage(image, shownSize(picture, image.size()));
}

// A metafile that cannot be drawn still takes its place, as an empty frame,
// and keeps its bytes for the next save.
void Parser::insertMetafile(const Picture &picture)
{
    // Inserts the rendered metafile, or an empty frame when it cannot be drawn, with its data
    // attached to the image format.
    const MetafileRenderer renderer(picture.data);
    // Without a goal, \picw and \pich give a metafile's size, in hundredths
    // of a millimetre; a WMF as RTF carries it has no size of its own.
    QSizeF own(picture.width * 96.0 / 2540.0, picture.height * 96.0 / 2540.0);
    // Example: \picw2540 gives 2540 * 96 / 2540 = 96 pixels. When either size is missing, the
    // renderer's own size is used instead.
    if ((picture.width <= 0 || picture.height <= 0) && renderer.isValid())
        own = renderer.defaultSize();
    const QSizeF size = shownSize(picture, own);
    // Rounded up, so the rendered image is never smaller than the space it is shown in.
    const QSize pixels(qCeil(size.width()), qCeil(size.height()));
    QImage image = renderer.render(pixels);
    if (image.isNull())
        image = MetafileRenderer::emptyFrame(pixels);
    const RtfMetafile metafile = metafileOf(picture);
    insertImage(image, size, &metafile);
}

// Registers the image as a document resource under a new name and inserts it at the cursor, after
// any pending text and paragraph break.
void Parser::insertImage(const QImage &image, QSizeF size, const RtfMetafile *metafile)
{
    const bool inShape = state().dest == Dest::Shape;
    flushText();
    beginContent();
    // The counter is static and atomic, so names stay distinct across parsers and threads.
    static QAtomicInt counter;
    QUrl name;
    do {
        name = QUrl(QStringLiteral("rtfimage:%1").arg(counter.fetchAndAddRelaxed(1)));
    } while (m_document->resource(QTextDocument::ImageResource, name).isValid());
    m_document->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(size.width());
    format.setHeight(size.height());
    // The metafile's description and bytes travel with the image format, so a later save can write
    // the original metafile.
    if (metafile)
        metafile->store(format);
    m_cursor.insertImage(format);
    if (inShape)
        m_shapePictureShown = true;
}

// Cached by character state; a miss builds the format and adds it. Font and colour table changes
// clear the cache.
QTextCharFormat Parser::charFormat(const CharState &chr) const
{
    for (const auto &[state, format] : m_formatCache) {
        if (state == chr)
            return format;
    }
    QTextCharFormat format;
    // A character without a font takes the default font; a font without a family leaves the family
    // unset.
    const auto font = m_fonts.find(chr.font >= 0 ? chr.font : m_defaultFont);
    if (font != m_fonts.end() && !font->second.family.isEmpty())
        format.setFontFamilies(QStringList{font->second.family});
    format.setFontPointSize(chr.halfPoints / 2.0);
    if (chr.bold)
        format.setFontWeight(QFont::Bold);
    if (chr.italic)
        format.setFontItalic(true);
    if (chr.underline)
        format.setFontUnderline(true);
    if (chr.strike)
        format.setFontStrikeOut(true);
    if (chr.capitals)
        format.setFontCapitalization(chr.capitals == 1 ? QFont::AllUppercase : QFont::SmallCaps);
    // A link index outside the list adds no anchor.
    if (chr.link > 0 && chr.link <= m_links.size()) {
        format.setAnchor(true);
        format.setAnchorHref(m_links.at(chr.link - 1));
    }
    if (chr.vertical)
        format.setVerticalAlignment(chr.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                     : QTextCharFormat::AlignSubScript);
    // Index 0 is the default colour, so only later, valid entries set a colour.
    if (chr.foreground > 0 && chr.foreground < int(m_colors.size()) && m_colors[chr.foreground].isValid())
        format.setForeground(m_colors[chr.foreground]);
    if (chr.background > 0 && chr.background < int(m_colors.size()) && m_colors[chr.background].isValid())
        format.setBackground(m_colors[chr.background]);
    if (m_formatCache.size() >= FormatCacheSize)
        m_formatCache.clear();
    m_formatCache.emplace_back(chr, format);
    return format;
}

// Converts paragraph settings to a Qt block format; lengths go from twips to pixels and zero
// lengths are left unset.
QTextBlockFormat Parser::blockFormat(const ParaState &para) const
{
    QTextBlockFormat format;
    switch (para.alignment) {
    // AlignAbsolute keeps left and right from being swapped in right-to-left text.
    case 1: format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case 2: format.setAlignment(Qt::AlignHCenter); break;
    case 3: format.setAlignment(Qt::AlignJustify); break;
    default: format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    }
    const auto pixels = [](int length) { return length / TwipsPerPixel; };
    if (para.leftIndent)
        format.setLeftMargin(pixels(para.leftIndent));
    if (para.rightIndent)
        format.setRightMargin(pixels(para.rightIndent));
    if (para.firstIndent)
        format.setTextIndent(pixels(para.firstIndent));
    if (para.spaceBefore)
        format.setTopMargin(pixels(para.spaceBefore));
    if (para.spaceAfter)
        format.setBottomMargin(pixels(para.spaceAfter));
    // Example: \sl360\slmult1 gives 360 * 100 / 240 = 150% line height.
    if (para.lineSpacing > 0 && para.lineMultiple)
        format.setLineHeight(para.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (para.lineSpacing > 0)
        format.setLineHeight(pixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (para.lineSpacing < 0)
        format.setLineHeight(pixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);

    // Qt measures tab stops from where the first line starts; a hanging
    // indent has an implicit stop where the other lines start.
    const int lineStart = para.leftIndent + para.firstIndent;
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < para.tabCount; ++i) {
        // Example: \li720\fi-360\tx1440 makes the first line start at 360, so the stop lands at
        // 1440 - 360 = 1080 twips, or 72 pixels; stops at or before the line start are dropped.
        if (para.tabs[i] > lineStart)
            tabs.append(QTextOption::Tab(pixels(para.tabs[i] - lineStart),
                                         QTextOption::TabType(para.tabKinds[i])));
    }
    // Example: \li720\fi-360 with no stop between 360 and 720 adds a stop at 360 twips, or 24
    // pixels, where the other lines start.
    if (para.firstIndent < 0 && para.leftIndent > 0 && lineStart >= 0
        && std::none_of(para.tabs.begin(), para.tabs.begin() + para.tabCount,
                        [&](int tab) { return tab > lineStart && tab <= para.leftIndent; }))
        tabs.append(QTextOption::Tab(pixels(-para.firstIndent), QTextOption::LeftTab));
    // The stops are sorted because the \tx stops come in file order and the hanging-indent stop is
    // added last.
    if (!tabs.isEmpty()) {
        std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab &a, const QTextOption::Tab &b) {
            return a.position < b.position;
        });
        format.setTabPositions(tabs);
    }
    return format;
}

} // namespace

// Allows a UTF-8 byte order mark and leading whitespace before the "{\rtf" signature.
bool RtfReader::isRtf(const QByteArray &data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

// Returns false without touching the document for data that is not RTF or for a null cursor.
// Otherwise the whole insertion is one edit block, and therefore one undo step.
bool RtfReader::insert(const QByteArray &rtf, QTextCursor &cursor)
{
    if (!isRtf(rtf) || cursor.isNull())
        return false;
    cursor.beginEditBlock();
    Parser parser(rtf, cursor);
    parser.run();
    cursor.endEditBlock();
    return true;
}
