#include "rtf/RtfReader.h"

#include "metafile/MetafileRenderer.h"
#include "rtf/FontSubstitute.h"
#include "rtf/RtfCodePage.h"
#include "rtf/RtfMetafile.h"

#include <QAtomicInt>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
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
constexpr int MaxKeywordLength = 32;
constexpr int DefaultHalfPoints = 24;
constexpr size_t FormatCacheSize = 32;
constexpr double TwipsPerPixel = 15.0;
// Word itself nests tables 64 deep and puts 63 cells in a row; real
// documents stay far below, and layout time grows with each level.
constexpr int MaxTableDepth = 8;
constexpr int MaxTableColumns = 64;
constexpr int MaxNumberings = 4096;

enum class Dest : quint8 {
    Text, // shown in the body
    FontTable,
    ColorTable,
    Picture,
    Upr,             // {\upr ansi-group {\*\ud unicode-group}}: only the second shows
    UprChild,        // a group just opened inside \upr, not yet known
    Shape,           // a drawing shape's properties: only its picture shows
    ShapeName,       // the name of one shape property
    FieldInst,       // a field's instruction, read for the address of links
    FontAlternate,   // {\*\falt} inside a font table entry
    Numbering,       // {\pn}: how old-style numbered paragraphs are labelled
    NumberingBefore, // {\pntxtb}: label text before the number
    NumberingAfter,  // {\pntxta}: label text after the number
};

enum class Word : quint8 {
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // destinations
    FontTable,
    ColorTable,
    Pict,
    ShpPict,
    FldRslt,
    Upr,
    Ud,
    Skip,
    ShownGroup,
    ListLabel,
    FootnoteMark,
    ShapeInst,
    ShapeName,
    ShapeProperty,
    ShapeResult,
    Field,
    FieldInst,
    // font and colour tables
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Caps,
    SmallCaps,
    Cf,
    Cb,
    Highlight,
    V,
    Super,
    Sub,
    NoSuperSub,
    // paragraphs
    Pard,
    Ql,
    Qr,
    Qc,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    SlMult,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    Par,
    SoftBreak,
    Line,
    Tab,
    Cell,
    Char,
    // tables
    Trowd,
    Cellx,
    TrLeft,
    TrGaph,
    TrQl,
    TrQc,
    TrQr,
    TrHdr,
    ClBrdrT,
    ClBrdrL,
    ClBrdrB,
    ClBrdrR,
    OtherBorder,
    BrdrW,
    BrdrCf,
    BrdrNone,
    BrdrSingle,
    BrdrDouble,
    BrdrDotted,
    BrdrDashed,
    ClCbPat,
    ClCfPat,
    ClShdng,
    ClVertAlT,
    ClVertAlC,
    ClVertAlB,
    ClMgf,
    ClMrg,
    ClVmgf,
    ClVmrg,
    InTbl,
    Itap,
    Row,
    NestRow,
    NestCell,
    NestTableProps,
    ClPadL,
    ClPadR,
    TrPaddL,
    TrPaddR,
    // old-style paragraph numbering
    Pn,
    PnTextBefore,
    PnTextAfter,
    PnBullet,
    PnBody,
    PnContinue,
    PnLevel,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
    PnStart,
    PnF,
    // font families
    FRoman,
    FSwiss,
    FModern,
    FScript,
    FDecor,
    FNil,
    FAlt,
    // pictures
    PngBlip,
    JpegBlip,
    DiBitmap,
    WMetafile,
    EmfBlip,
    OtherPicture,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

struct Keyword
{
    Word word;
    char16_t character = 0; // for Word::Char
};

const QHash<QByteArray, Keyword> &keywords()
{
    static const QHash<QByteArray, Keyword> table = [] {
        QHash<QByteArray, Keyword> t;
        const std::pair<const char *, Word> words[] = {
            {"ansi", Word::Ansi},
            {"mac", Word::Mac},
            {"pc", Word::Pc},
            {"pca", Word::Pca},
            {"ansicpg", Word::AnsiCpg},
            {"deff", Word::Deff},
            {"uc", Word::Uc},
            {"u", Word::U},
            {"bin", Word::Bin},
            {"fonttbl", Word::FontTable},
            {"colortbl", Word::ColorTable},
            {"pict", Word::Pict},
            {"shppict", Word::ShpPict},
            {"fldrslt", Word::FldRslt},
            {"upr", Word::Upr},
            {"ud", Word::Ud},
            {"fldinst", Word::FieldInst},
            {"listtext", Word::ListLabel},
            {"pntext", Word::ListLabel},
            {"field", Word::Field},
            {"chftn", Word::FootnoteMark},
            {"result", Word::ShownGroup},
            {"shprslt", Word::ShapeResult},
            {"shpinst", Word::ShapeInst},
            {"sn", Word::ShapeName},
            {"sp", Word::ShapeProperty},
            {"sv", Word::ShapeProperty},
            {"f", Word::F},
            {"fcharset", Word::FCharset},
            {"cpg", Word::Cpg},
            {"red", Word::Red},
            {"green", Word::Green},
            {"blue", Word::Blue},
            {"plain", Word::Plain},
            {"fs", Word::Fs},
            {"b", Word::B},
            {"i", Word::I},
            {"ul", Word::Ul},
            {"uld", Word::Ul},
            {"uldb", Word::Ul},
            {"ulw", Word::Ul},
            {"ulwave", Word::Ul},
            {"uldash", Word::Ul},
            {"uldashd", Word::Ul},
            {"uldashdd", Word::Ul},
            {"ulhwave", Word::Ul},
            {"ulldash", Word::Ul},
            {"ulth", Word::Ul},
            {"ulthd", Word::Ul},
            {"ulthdash", Word::Ul},
            {"ululdbwave", Word::Ul},
            {"ulnone", Word::UlNone},
            {"strike", Word::Strike},
            {"striked", Word::Strike},
            {"caps", Word::Caps},
            {"scaps", Word::SmallCaps},
            {"cf", Word::Cf},
            {"cb", Word::Cb},
            {"chcbpat", Word::Cb},
            {"highlight", Word::Highlight},
            {"v", Word::V},
            {"webhidden", Word::V},
            {"super", Word::Super},
            {"sub", Word::Sub},
            {"nosupersub", Word::NoSuperSub},
            {"pard", Word::Pard},
            {"ql", Word::Ql},
            {"qr", Word::Qr},
            {"qc", Word::Qc},
            {"qj", Word::Qj},
            {"qd", Word::Qj},
            {"li", Word::Li},
            {"ri", Word::Ri},
            {"fi", Word::Fi},
            {"sb", Word::Sb},
            {"sa", Word::Sa},
            {"sl", Word::Sl},
            {"slmult", Word::SlMult},
            {"tx", Word::Tx},
            {"tb", Word::Tx},
            {"tqr", Word::Tqr},
            {"tqc", Word::Tqc},
            {"tqdec", Word::Tqdec},
            {"par", Word::Par},
            {"sect", Word::SoftBreak},
            {"page", Word::SoftBreak},
            {"column", Word::SoftBreak},
            {"line", Word::Line},
            {"tab", Word::Tab},
            {"cell", Word::Cell},
            {"nestcell", Word::NestCell},
            {"row", Word::Row},
            {"nestrow", Word::NestRow},
            {"nesttableprops", Word::NestTableProps},
            {"trowd", Word::Trowd},
            {"cellx", Word::Cellx},
            {"trleft", Word::TrLeft},
            {"trgaph", Word::TrGaph},
            {"trql", Word::TrQl},
            {"trqc", Word::TrQc},
            {"trqr", Word::TrQr},
            {"trhdr", Word::TrHdr},
            {"clbrdrt", Word::ClBrdrT},
            {"clbrdrl", Word::ClBrdrL},
            {"clbrdrb", Word::ClBrdrB},
            {"clbrdrr", Word::ClBrdrR},
            {"brdrt", Word::OtherBorder},
            {"brdrl", Word::OtherBorder},
            {"brdrb", Word::OtherBorder},
            {"brdrr", Word::OtherBorder},
            {"box", Word::OtherBorder},
            {"brdrbtw", Word::OtherBorder},
            {"brdrbar", Word::OtherBorder},
            {"trbrdrt", Word::OtherBorder},
            {"trbrdrl", Word::OtherBorder},
            {"trbrdrb", Word::OtherBorder},
            {"trbrdrr", Word::OtherBorder},
            {"trbrdrh", Word::OtherBorder},
            {"trbrdrv", Word::OtherBorder},
            {"chbrdr", Word::OtherBorder},
            {"pgbrdrt", Word::OtherBorder},
            {"pgbrdrl", Word::OtherBorder},
            {"pgbrdrb", Word::OtherBorder},
            {"pgbrdrr", Word::OtherBorder},
            {"brdrw", Word::BrdrW},
            {"brdrcf", Word::BrdrCf},
            {"brdrnone", Word::BrdrNone},
            {"brdrnil", Word::BrdrNone},
            {"brdrtbl", Word::BrdrNone},
            {"brdrs", Word::BrdrSingle},
            {"brdrth", Word::BrdrSingle},
            {"brdrsh", Word::BrdrSingle},
            {"brdrhair", Word::BrdrSingle},
            {"brdrinset", Word::BrdrSingle},
            {"brdroutset", Word::BrdrSingle},
            {"brdrframe", Word::BrdrSingle},
            {"brdrdb", Word::BrdrDouble},
            {"brdrtriple", Word::BrdrDouble},
            {"brdrdot", Word::BrdrDotted},
            {"brdrdash", Word::BrdrDashed},
            {"brdrdashsm", Word::BrdrDashed},
            {"brdrdashd", Word::BrdrDashed},
            {"brdrdashdd", Word::BrdrDashed},
            {"clcbpat", Word::ClCbPat},
            {"clcfpat", Word::ClCfPat},
            {"clshdng", Word::ClShdng},
            {"clvertalt", Word::ClVertAlT},
            {"clvertalc", Word::ClVertAlC},
            {"clvertalb", Word::ClVertAlB},
            {"clmgf", Word::ClMgf},
            {"clmrg", Word::ClMrg},
            {"clvmgf", Word::ClVmgf},
            {"clvmrg", Word::ClVmrg},
            {"intbl", Word::InTbl},
            {"itap", Word::Itap},
            {"clpadl", Word::ClPadL},
            {"clpadr", Word::ClPadR},
            {"trpaddl", Word::TrPaddL},
            {"trpaddr", Word::TrPaddR},
            {"pn", Word::Pn},
            {"pntxtb", Word::PnTextBefore},
            {"pntxta", Word::PnTextAfter},
            {"pnlvlblt", Word::PnBullet},
            {"pnlvlbody", Word::PnBody},
            {"pnlvlcont", Word::PnContinue},
            {"pnlvl", Word::PnLevel},
            {"pndec", Word::PnDec},
            {"pnucltr", Word::PnUcLtr},
            {"pnlcltr", Word::PnLcLtr},
            {"pnucrm", Word::PnUcRm},
            {"pnlcrm", Word::PnLcRm},
            {"pnstart", Word::PnStart},
            {"pnf", Word::PnF},
            {"froman", Word::FRoman},
            {"fswiss", Word::FSwiss},
            {"fmodern", Word::FModern},
            {"fscript", Word::FScript},
            {"fdecor", Word::FDecor},
            {"fnil", Word::FNil},
            {"ftech", Word::FNil},
            {"fbidi", Word::FNil},
            {"falt", Word::FAlt},
            {"pngblip", Word::PngBlip},
            {"jpegblip", Word::JpegBlip},
            {"dibitmap", Word::DiBitmap},
            {"wbitmap", Word::OtherPicture},
            {"wmetafile", Word::WMetafile},
            {"emfblip", Word::EmfBlip},
            {"macpict", Word::OtherPicture},
            {"pmmetafile", Word::OtherPicture},
            {"picw", Word::PicW},
            {"pich", Word::PicH},
            {"picwgoal", Word::PicWGoal},
            {"pichgoal", Word::PicHGoal},
            {"picscalex", Word::PicScaleX},
            {"picscaley", Word::PicScaleY},
        };
        for (const auto &[name, word] : words)
            t.insert(QByteArray(name), Keyword{word});

        const std::pair<const char *, char16_t> characters[] = {
            {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},  {"lquote", 0x2018},  {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
            {"zwj", 0x200D},       {"zwnj", 0x200C},      {"ltrmark", 0x200E}, {"rtlmark", 0x200F},
        };
        for (const auto &[name, character] : characters)
            t.insert(QByteArray(name), Keyword{Word::Char, character});

        // Destinations that never show in the body, skipped by name whether
        // or not the file marks them with \*.
        const char *skipped[] = {
            "annotation",
            "atnauthor",
            "atndate",
            "atnicn",
            "atnid",
            "atnparent",
            "atnref",
            "atntime",
            "atrfend",
            "atrfstart",
            "author",
            "background",
            "bkmkend",
            "bkmkstart",
            "blipuid",
            "buptim",
            "category",
            "colorschememapping",
            "comment",
            "company",
            "creatim",
            "datafield",
            "datastore",
            "defchp",
            "defpap",
            "do",
            "doccomm",
            "docvar",
            "dptxbxtext",
            "fchars",
            "ffdeftext",
            "ffentrymcr",
            "ffexitmcr",
            "ffformat",
            "ffhelptext",
            "ffl",
            "ffname",
            "ffstattext",
            "file",
            "filetbl",
            "fldtype",
            "fname",
            "fontemb",
            "fontfile",
            "footer",
            "footerf",
            "footerl",
            "footerr",
            "footnote",
            "formfield",
            "ftncn",
            "ftnsep",
            "ftnsepc",
            "aftncn",
            "aftnsep",
            "aftnsepc",
            "generator",
            "gridtbl",
            "header",
            "headerf",
            "headerl",
            "headerr",
            "hlfr",
            "hlinkbase",
            "hlloc",
            "hlsrc",
            "hsv",
            "info",
            "keycode",
            "keywords",
            "latentstyles",
            "lchars",
            "levelnumbers",
            "leveltext",
            "lfolevel",
            "linkval",
            "list",
            "listlevel",
            "listname",
            "listoverride",
            "listoverridetable",
            "listpicture",
            "liststylename",
            "listtable",
            "lsdlockedexcept",
            "mailmerge",
            "manager",
            "mmathPr",
            "nextfile",
            "nonesttables",
            "nonshppict",
            "objalias",
            "objclass",
            "objdata",
            "objname",
            "objsect",
            "objtime",
            "oldcprops",
            "oldpprops",
            "oldsprops",
            "oldtprops",
            "oleclsid",
            "operator",
            "panose",
            "password",
            "passwordhash",
            "pgdsc",
            "pgdsctbl",
            "pgptbl",
            "picprop",
            "pnseclvl",
            "printim",
            "private",
            "propname",
            "protend",
            "protstart",
            "protusertbl",
            "pxe",
            "revtbl",
            "revtim",
            "rsidtbl",
            "rxe",
            "shptxt",
            "stylesheet",
            "subject",
            "tc",
            "template",
            "themedata",
            "title",
            "txe",
            "userprops",
            "wgrffmtfilter",
            "windowcaption",
            "writereservation",
            "writereservhash",
            "xe",
            "xform",
            "xmlattrname",
            "xmlattrvalue",
            "xmlclose",
            "xmlname",
            "xmlnstbl",
            "xmlopen",
            "htmltag",
            "mhtmltag",
            "factoidname",
            "ebcstart",
            "ebcend",
            "hl",
            "g",
            "tsrowd",
            "fldinstresult",
            "docinfo",
            "listoverrides",
        };
        for (const char *name : skipped)
            t.insert(QByteArray(name), Keyword{Word::Skip});
        return t;
    }();
    return table;
}

struct CharState
{
    int font = -1;
    int halfPoints = DefaultHalfPoints;
    int foreground = 0;
    int background = 0;
    qint8 vertical = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    qint8 capitals = 0; // 1 all capitals, 2 small capitals
    bool hidden = false;
    int link = 0; // 1-based index of the link address, 0 for none

    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && foreground == o.foreground && background == o.background
               && vertical == o.vertical && bold == o.bold && italic == o.italic && underline == o.underline
               && strike == o.strike && capitals == o.capitals && hidden == o.hidden && link == o.link;
    }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

struct ParaState
{
    int alignment = 0; // 0 left, 1 right, 2 centre, 3 justified
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // \sl: > 0 at least, < 0 exactly, in twips or 240ths of a line
    bool lineMultiple = false;
    // Tab stops in twips from the margin, with their kinds.
    static constexpr int MaxTabs = 16;
    std::array<int, MaxTabs> tabs{};
    std::array<quint8, MaxTabs> tabKinds{};
    int tabCount = 0;
    quint8 nextTabKind = QTextOption::LeftTab;
    int tableLevel = 0; // 0 outside tables, 1 in a table, 2 in a table in a table...
    int numbering = -1; // index of the old-style numbering that labels the paragraph
};

struct Group
{
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text;
    int uc = 1;
    bool listLabel = false;
    bool nestedRowDefinition = false; // inside {\*\nesttableprops}
    CharState chr;
    ParaState para;
};

struct Font
{
    QString family;
    QString alternate;
    QStringList families; // family, then what stands in for it here
    QFont::StyleHint hint = QFont::AnyStyle;
    int codePage = 0;
};

// One side of a cell's border: its line, width in twips and colour index.
struct Border
{
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    int width = 0;
    int color = 0;
};

enum class Merge : quint8 { None, First, Next };

struct CellDefinition
{
    int right = 0;                   // \cellx, in twips from the row's left edge
    std::array<Border, 4> borders{}; // top, left, bottom, right
    int background = 0;
    int pattern = 0;
    int shading = 0; // in hundredths of a percent
    QTextCharFormat::VerticalAlignment alignment = QTextCharFormat::AlignTop;
    Merge merge = Merge::None;
    Merge verticalMerge = Merge::None;
    int leftPadding = -1; // in twips, -1 for the row's
    int rightPadding = -1;
};

// What \trowd ... \cellx says about a row of a table.
struct RowDefinition
{
    std::vector<CellDefinition> cells;
    CellDefinition next; // the cell whose \cellx has not come yet
    int border = -1;     // the side of next that \brdr words describe, -1 for none
    int left = 0;
    int gap = 108;
    int leftPadding = -1; // in twips, -1 for the gap
    int rightPadding = -1;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool header = false;
};

// A table the reader is filling, one per nesting level.
struct OpenTable
{
    QTextTable *table = nullptr;
    int level = 1;
    std::vector<int> edges;      // right edges of the columns in twips, when rows were defined
    std::vector<int> cellStarts; // column of each cell of the current row, then its end
    int usedRows = 0;
    int row = -1;
    int cell = 0;
    bool rowOpen = false;
    bool inCell = false;
    bool headerRun = true;
    std::vector<int> mergeTop; // per column, the row a vertical merge started in, or -1
    // Vertical merges are made when the table ends: Qt's column and row
    // changes corrupt a table that already holds cells spanning rows.
    struct VerticalMerge
    {
        int top;
        int bottom;
        int column;
    };
    std::vector<VerticalMerge> verticalMerges;
};

enum class NumberStyle : quint8 { Decimal, UpperLetter, LowerLetter, UpperRoman, LowerRoman };

// An old-style {\pn} numbering: the label of each paragraph it applies to.
struct Numbering
{
    int level = 0; // 0 for \pnlvlbody, 1-9 for outline levels
    bool bullet = false;
    bool continues = false; // \pnlvlcont: no label of its own
    NumberStyle style = NumberStyle::Decimal;
    int start = 1;
    int font = -1;
    QString before;
    QString after;
};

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
    int highNibble = -1;
};

// The size a picture shows at: its goal size when it has one, else its own,
// each side then scaled by its percentage.
QSizeF shownSize(const Picture &picture, QSizeF own)
{
    double width = own.width();
    double height = own.height();
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        width = picture.goalWidth / TwipsPerPixel;
        height = picture.goalHeight / TwipsPerPixel;
    }
    if (picture.scaleX > 0 && picture.scaleX != 100)
        width = width * qMin(picture.scaleX, 1000) / 100.0;
    if (picture.scaleY > 0 && picture.scaleY != 100)
        height = height * qMin(picture.scaleY, 1000) / 100.0;
    return QSizeF(qBound(1.0, width, 100000.0), qBound(1.0, height, 100000.0));
}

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
    if (dib.size() < 12)
        return {};
    const quint32 headerSize = readLe(dib, 0, 4);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteSize = 0;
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
        if (headerSize == 40 && (compression == 3 || compression == 6))
            paletteSize += compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    const quint32 offset = 14 + headerSize + paletteSize;
    const quint32 fileSize = 14 + quint32(dib.size());
    if (offset > fileSize)
        return {};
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
    if (words.value(0).compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    for (int i = 1; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String("\\l"))
            return words.value(i + 1).isEmpty() ? QString() : u'#' + words.value(i + 1);
        if (!words.at(i).startsWith(u'\\'))
            return words.at(i);
        if (words.at(i) == QLatin1String("\\o") || words.at(i) == QLatin1String("\\t"))
            ++i; // the tip or the target frame
    }
    return {};
}

class Parser
{
public:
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
    void setFontHint(QFont::StyleHint hint);

    bool tableKeyword(const Keyword &keyword, bool hasParam, int param);
    RowDefinition &rowDefinition();
    void setBorder(Border &border, Word word, int param);
    void settlePendingParagraph();
    void enterTables(int level);
    void openTable(int level);
    void startRow(OpenTable &table);
    std::vector<int> cellEdges(const RowDefinition &definition) const;
    void splitColumns(OpenTable &open, int edge);
    void planRow(OpenTable &open);
    int columnOf(const OpenTable &open, int cell) const;
    void enterCell(OpenTable &table);
    void closeTable();
    void endCell(int level);
    void endRow(int level);
    void formatRow(OpenTable &open, const RowDefinition &definition, int cells);
    void extendVerticalMerge(OpenTable &open, int top, int row, int column);
    void formatTable(OpenTable &open, const RowDefinition &definition);
    QTextTableCellFormat cellFormat(const CellDefinition &cell, const RowDefinition &row) const;
    QColor color(int index, const QColor &fallback = {}) const;

    bool numberingKeyword(const Keyword &keyword, bool hasParam, int param);
    void addNumberingText(const QString &text);
    void labelParagraph(const ParaState &para);
    QString numberLabel(const Numbering &numbering);
    void takeParagraph(const ParaState &para);
    void commitColor();
    void finishPicture();
    void insertMetafile(const Picture &picture);
    void insertImage(const QImage &image, QSizeF size, const RtfMetafile *metafile = nullptr);

    int codePage() const;
    QTextCharFormat charFormat(const CharState &chr) const;
    QTextBlockFormat blockFormat(const ParaState &para) const;

    const char *m_pos;
    const char *const m_end;
    QTextCursor &m_cursor;
    QTextDocument *m_document;
    RtfCodePage::Decoder m_decoder;

    std::vector<Group> m_groups;
    int m_overflowDepth = 0;
    bool m_starPending = false;
    int m_unicodeSkip = 0;
    bool m_done = false;
    int m_footnotes = 0;

    int m_ansiCodePage = RtfCodePage::Ansi;
    int m_defaultFont = -1;
    std::map<int, Font> m_fonts;
    int m_fontNumber = -1;
    QByteArray m_fontName;
    QString m_fontNameText;
    std::vector<QColor> m_colors;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;
    Picture m_picture;
    QByteArray m_fieldInstruction;
    QString m_fieldLink;
    QStringList m_links;
    QByteArray m_shapeName;
    QByteArray m_shapeProperty;
    bool m_shapePictureShown = false;

    // Text waiting to be inserted with one format: bytes still in their
    // code page, then decoded characters.
    QByteArray m_bytes;
    int m_bytesCodePage = RtfCodePage::Ansi;
    QString m_text;
    CharState m_textState;
    bool m_formatChanged = true;
    // Documents switch between a handful of formats again and again.
    mutable std::vector<std::pair<CharState, QTextCharFormat>> m_formatCache;

    bool m_parPending = false;
    ParaState m_pendingPara;
    // The paragraph settings in force where text was last added.
    ParaState m_lastPara;
    bool m_ownsLastBlock;
    bool m_atDocumentEnd;
    bool m_finishing = false;

    std::vector<OpenTable> m_tables;
    // Row definitions by nesting level; index 0 is unused.
    std::array<RowDefinition, MaxTableDepth + 1> m_rowDefinitions;

    QByteArray m_fontAlternate;
    std::vector<Numbering> m_numberings;
    Numbering m_numbering;
    QByteArray m_numberingBytes;
    bool m_paragraphLabelled = false; // a \pntext or \listtext gave the label
    bool m_paragraphEnded = false;    // no text since the last paragraph or cell ended
    int m_previousNumberLevel = -1;   // level of the previous paragraph's number, -1 for none
    std::array<int, 10> m_numberCounters{};
};

Parser::Parser(const QByteArray &rtf, QTextCursor &cursor)
    : m_pos(rtf.constData())
    , m_end(rtf.constData() + rtf.size())
    , m_cursor(cursor)
    , m_document(cursor.document())
{
    m_groups.reserve(64);
    m_groups.push_back(Group());
    m_cursor.removeSelectedText();
    m_ownsLastBlock = m_cursor.block().length() <= 1;
    QTextCursor end(m_cursor);
    end.movePosition(QTextCursor::End);
    m_atDocumentEnd = end.position() == m_cursor.position();
}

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
            if (m_pos >= m_end)
                break;
            if (isLetter(*m_pos))
                controlWord();
            else
                controlSymbol(*m_pos++);
            break;
        case '\r':
        case '\n':
        case '\0':
            break;
        default: {
            const char *run = m_pos - 1;
            while (m_pos < m_end && *m_pos != '{' && *m_pos != '}' && *m_pos != '\\' && *m_pos != '\r' && *m_pos != '\n'
                   && *m_pos != '\0')
                ++m_pos;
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

void Parser::closeGroup()
{
    m_unicodeSkip = 0;
    m_starPending = false;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    const Dest closing = state().dest;
    if (closing == Dest::FontTable)
        commitFont();
    if (closing == Dest::ShapeName)
        m_shapeProperty = m_shapeName.trimmed();
    const bool instructionEnds = closing == Dest::FieldInst;
    if (closing == Dest::FontAlternate && m_fontNumber >= 0)
        m_fonts[m_fontNumber].alternate = m_decoder.decode(m_fontAlternate, fontCodePage()).trimmed();
    if (closing == Dest::NumberingBefore || closing == Dest::NumberingAfter)
        addNumberingText({});
    if (m_groups.size() <= 1) {
        m_done = true; // the document's own group has ended
        return;
    }
    m_groups.pop_back();
    m_formatChanged = true;
    if (closing == Dest::Picture && state().dest != Dest::Picture)
        finishPicture();
    if (closing == Dest::Numbering && state().dest == Dest::Text) {
        if (m_numberings.size() < MaxNumberings)
            m_numberings.push_back(m_numbering);
        state().para.numbering = int(m_numberings.size()) - 1;
    }
    if (instructionEnds && state().dest != Dest::FieldInst)
        m_fieldLink = linkAddress(m_decoder.decode(m_fieldInstruction, m_ansiCodePage));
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
            if (!isLetter(*m_pos)) {
                ++m_pos;
                continue;
            }
            const char *word = m_pos;
            while (m_pos < m_end && isLetter(*m_pos))
                ++m_pos;
            const bool bin = m_pos - word == 3 && qstrncmp(word, "bin", 3) == 0;
            qint64 length = 0;
            while (m_pos < m_end && isDigit(*m_pos)) {
                if (length < m_end - m_pos)
                    length = length * 10 + (*m_pos - '0');
                ++m_pos;
            }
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
    if (m_groups.size() > 1) {
        m_groups.pop_back();
        m_formatChanged = true;
    }
    if (m_groups.size() <= 1)
        m_done = true;
}

void Parser::controlWord()
{
    const char *word = m_pos;
    while (m_pos < m_end && isLetter(*m_pos))
        ++m_pos;
    const int wordLength = int(m_pos - word);

    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    if (m_pos < m_end && *m_pos == '-' && m_pos + 1 < m_end && isDigit(m_pos[1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_end && isDigit(*m_pos)) {
        hasParam = true;
        if (value < 100000000000LL)
            value = value * 10 + (*m_pos - '0');
        ++m_pos;
    }
    if (m_pos < m_end && *m_pos == ' ')
        ++m_pos;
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
    const auto found =
        wordLength <= MaxKeywordLength ? table.constFind(QByteArray::fromRawData(word, wordLength)) : table.constEnd();

    if (state().dest == Dest::UprChild) {
        if (found != table.constEnd() && found->word == Word::Ud) {
            state().dest = state().uprOuter;
            return;
        }
        skipGroup();
        return;
    }
    if (found == table.constEnd()) {
        if (star && m_groups.size() > 2)
            skipGroup();
        return;
    }
    if (star && !destinationKeyword(found->word) && m_groups.size() > 2) {
        skipGroup();
        return;
    }
    // A destination word loose in the document's own group would swallow
    // the whole document: ignore it there.
    if (m_groups.size() <= 2 && m_overflowDepth == 0 && (destinationKeyword(found->word) || found->word == Word::Skip))
        return;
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
    case Word::FAlt:
    case Word::Pn:
    case Word::PnTextBefore:
    case Word::PnTextAfter:
    case Word::NestTableProps:
        return true;
    default:
        return false;
    }
}

void Parser::controlSymbol(char symbol)
{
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
    case '\r':
    case '\n':
        paragraphBreak();
        break;
    case '\t':
        addChar(u'\t');
        break;
    default:
        break; // \: index subentry, \| formula
    }
}

void Parser::keyword(const Keyword &kw, bool hasParam, int param)
{
    Group &g = state();
    CharState &chr = g.chr;
    ParaState &para = g.para;
    const bool on = !hasParam || param != 0;
    if (tableKeyword(kw, hasParam, param) || numberingKeyword(kw, hasParam, param))
        return;
    switch (kw.word) {
    case Word::Ansi:
        m_ansiCodePage = RtfCodePage::Ansi;
        break;
    case Word::Mac:
        m_ansiCodePage = RtfCodePage::MacRoman;
        break;
    case Word::Pc:
        m_ansiCodePage = 437;
        break;
    case Word::Pca:
        m_ansiCodePage = 850;
        break;
    case Word::AnsiCpg:
        m_ansiCodePage = param > 0 ? param : RtfCodePage::Ansi;
        break;
    case Word::Deff:
        m_defaultFont = param;
        break;
    case Word::Uc:
        g.uc = qBound(0, param, 8);
        break;
    case Word::U:
        if (hasParam) {
            if (param >= -32768 && param <= 65535)
                addChar(unicodeChar(param));
            m_unicodeSkip = g.uc;
        }
        break;
    case Word::Bin: {
        const qint64 length = qBound(qint64(0), qint64(hasParam ? param : 0), qint64(m_end - m_pos));
        if (g.dest == Dest::Picture)
            m_picture.data.append(m_pos, length);
        m_pos += length;
        break;
    }
    case Word::FontTable:
        g.dest = Dest::FontTable;
        m_fontNumber = -1;
        break;
    case Word::ColorTable:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        break;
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
    case Word::ShapeResult:
        // The result repeats the shape for readers that cannot draw it.
        if (m_shapePictureShown) {
            m_shapePictureShown = false;
            skipGroup();
        }
        break;
    case Word::Pict:
        if (g.dest == Dest::Text || (g.dest == Dest::Shape && m_shapeProperty == "pib")) {
            g.dest = Dest::Picture;
            m_picture = Picture();
        } else {
            skipGroup();
        }
        break;
    case Word::ShpPict:
    case Word::ShownGroup:
    case Word::Ud:
        break;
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
        if (!m_fieldLink.isEmpty() && m_links.size() < 100000) {
            m_links.append(m_fieldLink);
            chr.link = int(m_links.size());
            m_fieldLink.clear();
        }
        break;
    case Word::ListLabel:
        g.listLabel = true;
        if (g.dest == Dest::Text)
            m_paragraphLabelled = true;
        break;
    case Word::FootnoteMark:
        if (g.dest == Dest::Text && !chr.hidden) {
            const QByteArray mark = QByteArray::number(++m_footnotes);
            addText(mark.constBegin(), mark.constEnd());
        }
        break;
    case Word::Upr:
        g.uprOuter = g.dest;
        g.dest = Dest::Upr;
        break;
    case Word::Skip:
        skipGroup();
        break;
    case Word::F:
        if (g.dest == Dest::FontTable) {
            commitFont();
            m_fontNumber = param;
        } else {
            chr.font = param;
        }
        break;
    case Word::FCharset:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0 && !m_fonts[m_fontNumber].codePage)
            m_fonts[m_fontNumber].codePage = RtfCodePage::fromCharset(param);
        break;
    case Word::Cpg:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0 && param > 0)
            m_fonts[m_fontNumber].codePage = param;
        break;
    case Word::FRoman:
        setFontHint(QFont::Serif);
        break;
    case Word::FSwiss:
        setFontHint(QFont::SansSerif);
        break;
    case Word::FModern:
        setFontHint(QFont::TypeWriter);
        break;
    case Word::FScript:
        setFontHint(QFont::Cursive);
        break;
    case Word::FDecor:
        setFontHint(QFont::Decorative);
        break;
    case Word::FNil:
        setFontHint(QFont::AnyStyle);
        break;
    case Word::FAlt:
        if (g.dest == Dest::FontTable && m_fontNumber >= 0) {
            g.dest = Dest::FontAlternate;
            m_fontAlternate.clear();
        } else {
            skipGroup();
        }
        break;
    case Word::Red:
        m_red = qBound(0, param, 255);
        break;
    case Word::Green:
        m_green = qBound(0, param, 255);
        break;
    case Word::Blue:
        m_blue = qBound(0, param, 255);
        break;
    case Word::Plain:
        chr = CharState();
        chr.font = m_defaultFont;
        break;
    case Word::Fs:
        chr.halfPoints = param > 0 ? qMin(param, 3276) : DefaultHalfPoints;
        break;
    case Word::B:
        chr.bold = on;
        break;
    case Word::I:
        chr.italic = on;
        break;
    case Word::Ul:
        chr.underline = on;
        break;
    case Word::UlNone:
        chr.underline = false;
        break;
    case Word::Strike:
        chr.strike = on;
        break;
    case Word::Caps:
        chr.capitals = on ? 1 : 0;
        break;
    case Word::SmallCaps:
        chr.capitals = on ? 2 : 0;
        break;
    case Word::Cf:
        chr.foreground = param;
        break;
    case Word::Cb:
    case Word::Highlight:
        chr.background = param;
        break;
    case Word::V:
        chr.hidden = on;
        break;
    case Word::Super:
        chr.vertical = on ? 1 : 0;
        break;
    case Word::Sub:
        chr.vertical = on ? -1 : 0;
        break;
    case Word::NoSuperSub:
        chr.vertical = 0;
        break;
    case Word::Pard:
        para = ParaState();
        break;
    case Word::Ql:
        para.alignment = 0;
        break;
    case Word::Qr:
        para.alignment = 1;
        break;
    case Word::Qc:
        para.alignment = 2;
        break;
    case Word::Qj:
        para.alignment = 3;
        break;
    case Word::Li:
        para.leftIndent = twips(param);
        break;
    case Word::Ri:
        para.rightIndent = twips(param);
        break;
    case Word::Fi:
        para.firstIndent = twips(param);
        break;
    case Word::Sb:
        para.spaceBefore = twips(param);
        break;
    case Word::Sa:
        para.spaceAfter = twips(param);
        break;
    case Word::Sl:
        para.lineSpacing = twips(param);
        break;
    case Word::SlMult:
        para.lineMultiple = on;
        break;
    case Word::Tqr:
        para.nextTabKind = QTextOption::RightTab;
        break;
    case Word::Tqc:
        para.nextTabKind = QTextOption::CenterTab;
        break;
    case Word::Tqdec:
        para.nextTabKind = QTextOption::DelimiterTab;
        break;
    case Word::Tx:
        if (para.tabCount < ParaState::MaxTabs) {
            para.tabs[para.tabCount] = twips(param);
            para.tabKinds[para.tabCount] = para.nextTabKind;
            ++para.tabCount;
        }
        para.nextTabKind = QTextOption::LeftTab;
        break;
    case Word::Par:
        paragraphBreak();
        break;
    case Word::SoftBreak:
        softBreak();
        break;
    case Word::Line:
        addChar(u'\u2028');
        break;
    case Word::Tab:
        addChar(u'\t');
        break;
    case Word::Char:
        addChar(kw.character);
        break;
    case Word::PngBlip:
    case Word::JpegBlip:
    case Word::DiBitmap:
    case Word::EmfBlip:
    case Word::OtherPicture:
        m_picture.type = kw.word;
        break;
    case Word::WMetafile:
        m_picture.type = kw.word;
        m_picture.mappingMode = hasParam ? param : 0;
        break;
    case Word::PicW:
        m_picture.width = param;
        break;
    case Word::PicH:
        m_picture.height = param;
        break;
    case Word::PicWGoal:
        m_picture.goalWidth = param;
        break;
    case Word::PicHGoal:
        m_picture.goalHeight = param;
        break;
    case Word::PicScaleX:
        m_picture.scaleX = param;
        break;
    case Word::PicScaleY:
        m_picture.scaleY = param;
        break;
    default:
        break;
    }
    m_formatChanged = true;
}

void Parser::addText(const char *begin, const char *end)
{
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
    if (g.dest == Dest::Text && !g.chr.hidden) {
        takeParagraph(g.para);
        noteFormat();
        const int page = codePage();
        if (page != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = page;
        }
        m_bytes.append(begin, end - begin);
        return;
    }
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
        if (byte == '\t') {
            addChar(u'\t');
            return;
        }
        takeParagraph(g.para);
        noteFormat();
        if (codePage() != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = codePage();
        }
        m_bytes.append(byte);
        break;
    case Dest::FontTable:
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
    case Dest::FontAlternate:
        if (m_fontAlternate.size() < 256)
            m_fontAlternate.append(byte);
        break;
    case Dest::NumberingBefore:
    case Dest::NumberingAfter:
        if (m_numberingBytes.size() < 64)
            m_numberingBytes.append(byte);
        break;
    case Dest::Upr:
    case Dest::Shape:
    case Dest::Numbering:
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
    if (g.dest == Dest::NumberingBefore || g.dest == Dest::NumberingAfter) {
        addNumberingText(QString(QChar(c)));
        return;
    }
    if (g.dest != Dest::Text || g.chr.hidden)
        return;
    // Bullets of list labels often come as private-use symbol-font
    // characters that other fonts cannot show.
    if (g.listLabel && c >= 0xF000 && c <= 0xF0FF)
        c = 0x2022;
    takeParagraph(g.para);
    noteFormat();
    flushBytes();
    m_text.append(QChar(c));
}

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
    m_text.append(m_decoder.decode(m_bytes, m_bytesCodePage));
    m_bytes.resize(0); // keeps the buffer for the next run
}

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
    beginContent();
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.resize(0);
}

// Paragraph breaks wait until something follows them, so that the final
// \par of a file does not leave an empty paragraph behind.
void Parser::beginContent()
{
    // Text waiting to be inserted belongs to the paragraph it came in;
    // anything else to the paragraph being read.
    if (!m_finishing)
        enterTables(m_text.isEmpty() ? state().para.tableLevel : m_lastPara.tableLevel);
    if (!m_parPending)
        return;
    m_parPending = false;
    m_cursor.setBlockFormat(blockFormat(m_pendingPara));
    m_cursor.insertBlock(blockFormat(state().para), charFormat(state().chr));
    m_ownsLastBlock = true;
}

void Parser::paragraphBreak()
{
    if (state().dest != Dest::Text)
        return;
    flushText();
    beginContent();
    labelParagraph(state().para);
    m_parPending = true;
    m_pendingPara = state().para;
}

void Parser::softBreak()
{
    if (state().dest != Dest::Text)
        return;
    flushText();
    if (!m_parPending && !m_cursor.atBlockStart())
        paragraphBreak();
}

void Parser::finish()
{
    flushText();
    if (!m_paragraphEnded && !m_cursor.block().text().isEmpty())
        labelParagraph(m_lastPara);
    m_finishing = true;
    while (!m_tables.empty())
        closeTable();
    // At the end of the document a final \par ends the last paragraph;
    // inside other text it is a break of its own.
    if (m_parPending && !m_atDocumentEnd)
        beginContent();
    if (m_parPending)
        m_cursor.setBlockFormat(blockFormat(m_pendingPara));
    else if (m_ownsLastBlock)
        m_cursor.setBlockFormat(blockFormat(m_lastPara));
}

int Parser::fontCodePage()
{
    const int page = m_fontNumber >= 0 ? m_fonts[m_fontNumber].codePage : 0;
    // A symbol font's own name is spelt in ANSI letters.
    if (page == RtfCodePage::Symbol || page == RtfCodePage::Pictographs)
        return RtfCodePage::Ansi;
    return page > 0 ? page : m_ansiCodePage;
}

char16_t Parser::unicodeChar(int param) const
{
    const auto c = char16_t(param < 0 ? param + 65536 : param);
    return codePage() == RtfCodePage::Symbol ? RtfCodePage::fromSymbolPrivateUse(c) : c;
}

void settleCodePage(Font &font)
{
    font.codePage = RtfCodePage::forFont(font.family, font.codePage);
    // Its bytes read as the letters it draws, which the installed Symbol
    // font, being symbol-encoded, cannot draw from Unicode: the
    // surrounding font draws them.
    if (font.codePage == RtfCodePage::Symbol)
        font.family.clear();
}

void Parser::commitFont()
{
    if (m_fontNumber < 0 || (m_fontName.isEmpty() && m_fontNameText.isEmpty()))
        return;
    const QString name = m_fontNameText + m_decoder.decode(m_fontName, fontCodePage());
    Font &font = m_fonts[m_fontNumber];
    font.family = name.trimmed();
    settleCodePage(font);
    font.families =
        font.family.isEmpty() ? QStringList() : FontSubstitute::families(font.family, font.hint, font.alternate);
    m_formatCache.clear();
    m_fontName.clear();
    m_fontNameText.clear();
}

void Parser::commitColor()
{
    if (m_colors.size() < 4096) {
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back();
        else
            m_colors.emplace_back(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0));
    }
    m_red = m_green = m_blue = -1;
    m_formatCache.clear();
}

void Parser::finishPicture()
{
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    const bool inShape = state().dest == Dest::Shape;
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
    if (image.isNull())
        return;
    insertImage(image, shownSize(picture, image.size()));
}

// A metafile that cannot be drawn still takes its place, as an empty frame,
// and keeps its bytes for the next save.
void Parser::insertMetafile(const Picture &picture)
{
    const MetafileRenderer renderer(picture.data);
    // Without a goal, \picw and \pich give a metafile's size, in hundredths
    // of a millimetre; a WMF as RTF carries it has no size of its own.
    QSizeF own(picture.width * 96.0 / 2540.0, picture.height * 96.0 / 2540.0);
    if ((picture.width <= 0 || picture.height <= 0) && renderer.isValid())
        own = renderer.defaultSize();
    const QSizeF size = shownSize(picture, own);
    const QSize pixels(qCeil(size.width()), qCeil(size.height()));
    QImage image = renderer.render(pixels);
    if (image.isNull())
        image = MetafileRenderer::emptyFrame(pixels);
    const RtfMetafile metafile = metafileOf(picture);
    insertImage(image, size, &metafile);
}

void Parser::insertImage(const QImage &image, QSizeF size, const RtfMetafile *metafile)
{
    const bool inShape = state().dest == Dest::Shape;
    flushText();
    beginContent();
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
    if (metafile)
        metafile->store(format);
    m_cursor.insertImage(format);
    if (inShape)
        m_shapePictureShown = true;
}

void Parser::setFontHint(QFont::StyleHint hint)
{
    if (state().dest == Dest::FontTable && m_fontNumber >= 0)
        m_fonts[m_fontNumber].hint = hint;
}

// A change of table level ends the text run: the two parts go to
// different cells.
void Parser::takeParagraph(const ParaState &para)
{
    if (para.tableLevel != m_lastPara.tableLevel)
        flushText();
    m_lastPara = para;
    m_paragraphEnded = false;
}

RowDefinition &Parser::rowDefinition()
{
    const int level = state().nestedRowDefinition ? qBound(2, state().para.tableLevel, MaxTableDepth) : 1;
    return m_rowDefinitions[level];
}

void Parser::setBorder(Border &border, Word word, int param)
{
    switch (word) {
    case Word::BrdrW:
        border.width = qBound(0, param, 1440);
        break;
    case Word::BrdrCf:
        border.color = param;
        break;
    case Word::BrdrNone:
        border.style = QTextFrameFormat::BorderStyle_None;
        break;
    case Word::BrdrSingle:
        border.style = QTextFrameFormat::BorderStyle_Solid;
        break;
    case Word::BrdrDouble:
        border.style = QTextFrameFormat::BorderStyle_Double;
        break;
    case Word::BrdrDotted:
        border.style = QTextFrameFormat::BorderStyle_Dotted;
        break;
    case Word::BrdrDashed:
        border.style = QTextFrameFormat::BorderStyle_Dashed;
        break;
    default:
        break;
    }
}

bool Parser::tableKeyword(const Keyword &kw, bool hasParam, int param)
{
    Group &g = state();
    const bool on = !hasParam || param != 0;
    switch (kw.word) {
    case Word::InTbl:
        g.para.tableLevel = qMax(g.para.tableLevel, 1);
        return true;
    case Word::Itap:
        g.para.tableLevel = hasParam ? qBound(0, param, MaxTableDepth) : 1;
        return true;
    case Word::NestTableProps:
        g.nestedRowDefinition = true;
        return true;
    case Word::Cell:
        endCell(1);
        return true;
    case Word::NestCell:
        endCell(qBound(2, g.para.tableLevel, MaxTableDepth));
        return true;
    case Word::Row:
        endRow(1);
        return true;
    case Word::NestRow:
        endRow(qBound(2, g.para.tableLevel, MaxTableDepth));
        return true;
    default:
        break;
    }
    if (g.dest != Dest::Text)
        return false;
    RowDefinition &row = rowDefinition();
    CellDefinition &cell = row.next;
    switch (kw.word) {
    case Word::Trowd:
        row = RowDefinition();
        break;
    case Word::Cellx:
        cell.right = twips(param);
        if (row.cells.size() < MaxTableColumns)
            row.cells.push_back(cell);
        cell = CellDefinition();
        row.border = -1;
        break;
    case Word::TrLeft:
        row.left = twips(param);
        break;
    case Word::TrGaph:
        row.gap = qBound(0, param, 1440);
        break;
    case Word::TrPaddL:
        row.leftPadding = qBound(0, param, 1440);
        break;
    case Word::TrPaddR:
        row.rightPadding = qBound(0, param, 1440);
        break;
    case Word::ClPadL:
        cell.leftPadding = qBound(0, param, 1440);
        break;
    case Word::ClPadR:
        cell.rightPadding = qBound(0, param, 1440);
        break;
    case Word::TrQl:
        row.alignment = Qt::AlignLeft;
        break;
    case Word::TrQc:
        row.alignment = Qt::AlignHCenter;
        break;
    case Word::TrQr:
        row.alignment = Qt::AlignRight;
        break;
    case Word::TrHdr:
        row.header = on;
        break;
    case Word::ClBrdrT:
        row.border = 0;
        cell.borders[0] = Border();
        break;
    case Word::ClBrdrL:
        row.border = 1;
        cell.borders[1] = Border();
        break;
    case Word::ClBrdrB:
        row.border = 2;
        cell.borders[2] = Border();
        break;
    case Word::ClBrdrR:
        row.border = 3;
        cell.borders[3] = Border();
        break;
    case Word::OtherBorder:
        row.border = -1;
        return false;
    case Word::BrdrW:
    case Word::BrdrCf:
    case Word::BrdrNone:
    case Word::BrdrSingle:
    case Word::BrdrDouble:
    case Word::BrdrDotted:
    case Word::BrdrDashed:
        if (row.border < 0)
            return false; // a paragraph's or a row's border: not shown
        setBorder(cell.borders[size_t(row.border)], kw.word, param);
        break;
    case Word::ClCbPat:
        cell.background = param;
        break;
    case Word::ClCfPat:
        cell.pattern = param;
        break;
    case Word::ClShdng:
        cell.shading = qBound(0, param, 10000);
        break;
    case Word::ClVertAlT:
        cell.alignment = QTextCharFormat::AlignTop;
        break;
    case Word::ClVertAlC:
        cell.alignment = QTextCharFormat::AlignMiddle;
        break;
    case Word::ClVertAlB:
        cell.alignment = QTextCharFormat::AlignBottom;
        break;
    case Word::ClMgf:
        cell.merge = Merge::First;
        break;
    case Word::ClMrg:
        cell.merge = Merge::Next;
        break;
    case Word::ClVmgf:
        cell.verticalMerge = Merge::First;
        break;
    case Word::ClVmrg:
        cell.verticalMerge = Merge::Next;
        break;
    default:
        return false;
    }
    return true;
}

// A paragraph break that nothing followed before a table starts or a cell
// ends: the paragraph it ended is the last one before the table or cell.
void Parser::settlePendingParagraph()
{
    if (!m_parPending)
        return;
    m_parPending = false;
    m_cursor.setBlockFormat(blockFormat(m_pendingPara));
}

// Puts the cursor where content at the given table level goes: into the
// current cell of the table at that level, opening tables, rows and cells
// on the way, or after the tables that end here.
void Parser::enterTables(int level)
{
    level = qBound(0, level, MaxTableDepth);
    while (int(m_tables.size()) > level)
        closeTable();
    for (int depth = 0; depth < level; ++depth) {
        if (depth == int(m_tables.size())) {
            openTable(depth + 1);
            continue;
        }
        OpenTable &open = m_tables[size_t(depth)];
        if (!open.rowOpen) {
            while (int(m_tables.size()) > depth + 1)
                closeTable();
            startRow(m_tables[size_t(depth)]);
        } else if (!open.inCell) {
            while (int(m_tables.size()) > depth + 1)
                closeTable();
            enterCell(m_tables[size_t(depth)]);
        }
    }
}

void Parser::openTable(int level)
{
    settlePendingParagraph();
    const std::vector<int> edges = cellEdges(m_rowDefinitions[size_t(level)]);
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    OpenTable open;
    open.level = level;
    open.table = m_cursor.insertTable(1, qMax(1, int(edges.size())), format);
    open.edges = edges;
    open.mergeTop.assign(size_t(open.table->columns()), -1);
    m_tables.push_back(open);
    startRow(m_tables.back());
}

// The right edges of a row's cells, rising even where a broken file's
// \cellx values do not.
std::vector<int> Parser::cellEdges(const RowDefinition &definition) const
{
    std::vector<int> edges;
    int previous = definition.left;
    for (const CellDefinition &cell : definition.cells) {
        previous = cell.right > previous ? cell.right : previous + 720;
        edges.push_back(previous);
    }
    return edges;
}

// Rows with other cell edges than the rows before split the table's
// columns, so that each cell covers whole columns, as in the document.
// Qt's merge corrupts the table when the area cuts through a cell merged
// before (rows of hostile files can ask for that): such a merge is left out.
void mergeWhole(QTextTable *table, int row, int column, int rows, int columns)
{
    if (row < 0 || column < 0 || rows < 1 || columns < 1 || row + rows > table->rows()
        || column + columns > table->columns())
        return;
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() < row || cell.column() < column || cell.row() + cell.rowSpan() > row + rows
                || cell.column() + cell.columnSpan() > column + columns)
                return;
        }
    }
    table->mergeCells(row, column, rows, columns);
}

void Parser::splitColumns(OpenTable &open, int edge)
{
    const auto at = std::lower_bound(open.edges.begin(), open.edges.end(), edge);
    if ((at != open.edges.end() && *at == edge) || open.table->columns() >= MaxTableColumns)
        return;
    const int column = int(at - open.edges.begin());
    open.edges.insert(at, edge);
    if (column == open.table->columns()) {
        open.table->appendColumns(1);
        open.mergeTop.push_back(-1);
        return;
    }
    // The new column goes right of the one it splits, so that the content
    // stays where it is and only empty cells are merged into it.
    open.table->insertColumns(column + 1, 1);
    open.mergeTop.insert(open.mergeTop.begin() + column + 1, open.mergeTop[size_t(column)]);
    for (OpenTable::VerticalMerge &merge : open.verticalMerges) {
        if (merge.column > column)
            ++merge.column;
    }
    for (int row = 0; row < open.usedRows; ++row) {
        const QTextTableCell cell = open.table->cellAt(row, column);
        if (cell.row() == row && cell.column() + cell.columnSpan() - 1 == column)
            mergeWhole(open.table, row, cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
    }
}

// Where the cells of the row about to be read go in the table's columns.
void Parser::planRow(OpenTable &open)
{
    open.cellStarts.clear();
    const std::vector<int> edges = cellEdges(m_rowDefinitions[size_t(open.level)]);
    if (edges.empty())
        return;
    if (open.edges.empty() && open.usedRows == 0 && int(edges.size()) == open.table->columns())
        open.edges = edges;
    if (int(open.edges.size()) != open.table->columns())
        return; // rows came without definitions: cells follow one another
    for (int edge : edges)
        splitColumns(open, edge);
    open.cellStarts.push_back(0);
    for (int edge : edges) {
        const int end = int(std::lower_bound(open.edges.begin(), open.edges.end(), edge) - open.edges.begin()) + 1;
        if (end <= open.cellStarts.back() || end > open.table->columns())
            break;
        open.cellStarts.push_back(end);
    }
}

int Parser::columnOf(const OpenTable &open, int cell) const
{
    if (open.cellStarts.empty())
        return cell;
    const int planned = int(open.cellStarts.size()) - 1;
    return cell < planned ? open.cellStarts[size_t(cell)] : open.cellStarts.back() + cell - planned;
}

void Parser::startRow(OpenTable &open)
{
    planRow(open);
    // Rows are added in growing batches and the unused ones removed at the
    // end: each change of a table's shape costs a pass over all its cells.
    if (open.usedRows == open.table->rows())
        open.table->appendRows(qBound(1, open.usedRows, 4096));
    open.row = open.usedRows++;
    open.cell = 0;
    open.rowOpen = true;
    open.inCell = false;
    enterCell(open);
}

void Parser::enterCell(OpenTable &open)
{
    settlePendingParagraph();
    int column = columnOf(open, open.cell);
    while (column >= open.table->columns() && open.table->columns() < MaxTableColumns) {
        open.table->appendColumns(1);
        open.mergeTop.push_back(-1);
    }
    if (column >= open.table->columns()) {
        // No room for more cells: the text goes on in the last one.
        column = open.table->columns() - 1;
        m_cursor.setPosition(open.table->cellAt(open.row, column).lastCursorPosition().position());
        m_cursor.insertBlock();
    } else {
        m_cursor.setPosition(open.table->cellAt(open.row, column).firstCursorPosition().position());
    }
    open.inCell = true;
}

void Parser::closeTable()
{
    settlePendingParagraph();
    OpenTable &open = m_tables.back();
    if (open.usedRows < open.table->rows())
        open.table->removeRows(open.usedRows, open.table->rows() - open.usedRows);
    for (const OpenTable::VerticalMerge &merge : open.verticalMerges) {
        if (merge.bottom < open.table->rows())
            mergeWhole(open.table, merge.top, merge.column, merge.bottom - merge.top + 1,
                       open.table->cellAt(merge.top, merge.column).columnSpan());
    }
    m_cursor.setPosition(open.table->lastPosition() + 1);
    // A nested table's rows are defined after their cells: a later table
    // at this level must not take this one's definition.
    if (open.level > 1)
        m_rowDefinitions[size_t(open.level)] = RowDefinition();
    m_tables.pop_back();
}

void Parser::endCell(int level)
{
    if (state().dest != Dest::Text)
        return;
    // A cell end outside any table or row definition ends a paragraph.
    if (state().para.tableLevel < level && int(m_tables.size()) < level
        && m_rowDefinitions[size_t(level)].cells.empty()) {
        paragraphBreak();
        return;
    }
    // Text before \cell is in the cell even where a writer left out \intbl.
    if (m_lastPara.tableLevel < level)
        m_lastPara.tableLevel = level;
    flushText();
    enterTables(level);
    settlePendingParagraph();
    m_cursor.setBlockFormat(blockFormat(state().para));
    labelParagraph(state().para);
    OpenTable &open = m_tables[size_t(level - 1)];
    ++open.cell;
    open.inCell = false;
}

void Parser::endRow(int level)
{
    if (state().dest != Dest::Text)
        return;
    flushText();
    if (int(m_tables.size()) < level || !m_tables[size_t(level - 1)].rowOpen)
        return;
    while (int(m_tables.size()) > level)
        closeTable();
    settlePendingParagraph();
    OpenTable &open = m_tables.back();
    const RowDefinition &definition = m_rowDefinitions[size_t(level)];
    if (open.cellStarts.empty() && open.edges.empty() && open.usedRows == 1)
        open.edges = cellEdges(definition); // a row defined after its cells
    const int cells = qMax(open.cell + (open.inCell ? 1 : 0), int(definition.cells.size()));
    while (open.table->columns() < qMin(MaxTableColumns, columnOf(open, cells - 1) + 1)) {
        open.table->appendColumns(1);
        open.mergeTop.push_back(-1);
    }
    formatTable(open, definition);
    formatRow(open, definition, cells);
    open.rowOpen = false;
    open.inCell = false;
}

void Parser::formatTable(OpenTable &open, const RowDefinition &definition)
{
    QTextTableFormat format = open.table->format();
    if (open.row == 0) {
        format.setAlignment(definition.alignment);
        if (definition.left > 0 && definition.alignment == Qt::AlignLeft)
            format.setLeftMargin(definition.left / TwipsPerPixel);
    }
    if (definition.header && open.headerRun)
        format.setHeaderRowCount(open.row + 1);
    else
        open.headerRun = false;
    if (int(open.edges.size()) == open.table->columns()) {
        QList<QTextLength> widths;
        int left = definition.left;
        for (int edge : open.edges) {
            widths.append(QTextLength(QTextLength::FixedLength, qMax(1, edge - left) / TwipsPerPixel));
            left = edge;
        }
        format.setColumnWidthConstraints(widths);
    }
    open.table->setFormat(format);
}

void Parser::formatRow(OpenTable &open, const RowDefinition &definition, int cells)
{
    QTextTable *table = open.table;
    const int row = open.row;
    const int columns = table->columns();
    const auto span = [&](int cell) { return qMax(1, qMin(columnOf(open, cell + 1), columns) - columnOf(open, cell)); };
    const int defined = int(definition.cells.size());
    for (int i = 0; i < defined && columnOf(open, i) < columns; ++i)
        table->cellAt(row, columnOf(open, i)).setFormat(cellFormat(definition.cells[size_t(i)], definition));
    // A row read without its definition and with fewer cells than the
    // table: its last cell takes the rest.
    if (open.cellStarts.empty() && cells > 0 && cells < columns && defined < columns)
        mergeWhole(table, row, cells - 1, 1, columns - cells + 1);
    for (int i = 0; i < cells && columnOf(open, i) < columns; ++i) {
        int last = i + 1;
        if (i < defined && definition.cells[size_t(i)].merge == Merge::First) {
            while (last < defined && definition.cells[size_t(last)].merge == Merge::Next)
                ++last;
        }
        const int first = columnOf(open, i);
        const int width = qMin(columns, columnOf(open, last - 1) + span(last - 1)) - first;
        if (width > 1)
            mergeWhole(table, row, first, 1, width);
        i = last - 1;
    }
    for (int i = 0; i < defined && columnOf(open, i) < columns; ++i) {
        const int column = columnOf(open, i);
        int &top = open.mergeTop[size_t(column)];
        switch (definition.cells[size_t(i)].verticalMerge) {
        case Merge::First:
            top = row;
            break;
        case Merge::Next:
            if (top >= 0)
                extendVerticalMerge(open, top, row, column);
            break;
        case Merge::None:
            top = -1;
            break;
        }
    }
}

void Parser::extendVerticalMerge(OpenTable &open, int top, int row, int column)
{
    for (OpenTable::VerticalMerge &merge : open.verticalMerges) {
        if (merge.column == column && merge.top == top) {
            merge.bottom = row;
            return;
        }
    }
    open.verticalMerges.push_back({top, row, column});
}

QColor Parser::color(int index, const QColor &fallback) const
{
    if (index > 0 && index < int(m_colors.size()) && m_colors[size_t(index)].isValid())
        return m_colors[size_t(index)];
    return fallback;
}

QTextTableCellFormat Parser::cellFormat(const CellDefinition &cell, const RowDefinition &row) const
{
    QTextTableCellFormat format;
    const auto padding = [&row](int cellPadding, int rowPadding) {
        return (cellPadding >= 0 ? cellPadding : rowPadding >= 0 ? rowPadding : row.gap) / TwipsPerPixel;
    };
    format.setLeftPadding(padding(cell.leftPadding, row.leftPadding));
    format.setRightPadding(padding(cell.rightPadding, row.rightPadding));
    format.setVerticalAlignment(cell.alignment);
    for (size_t side = 0; side < cell.borders.size(); ++side) {
        const Border &border = cell.borders[side];
        if (border.style == QTextFrameFormat::BorderStyle_None)
            continue;
        // Width 0 is the thinnest line the device draws.
        const qreal width = qMax(1.0, border.width / TwipsPerPixel);
        const QBrush brush(color(border.color, Qt::black));
        switch (side) {
        case 0:
            format.setTopBorder(width);
            format.setTopBorderStyle(border.style);
            format.setTopBorderBrush(brush);
            break;
        case 1:
            format.setLeftBorder(width);
            format.setLeftBorderStyle(border.style);
            format.setLeftBorderBrush(brush);
            break;
        case 2:
            format.setBottomBorder(width);
            format.setBottomBorderStyle(border.style);
            format.setBottomBorderBrush(brush);
            break;
        default:
            format.setRightBorder(width);
            format.setRightBorderStyle(border.style);
            format.setRightBorderBrush(brush);
            break;
        }
    }
    // Shading lays the pattern colour over the background in proportion.
    const QColor background = color(cell.background);
    if (background.isValid() || cell.shading > 0) {
        const QColor base = background.isValid() ? background : QColor(Qt::white);
        const QColor pattern = color(cell.pattern, Qt::black);
        const double share = cell.shading / 10000.0;
        const auto mix = [share](int under, int over) { return int(std::lround(under + (over - under) * share)); };
        format.setBackground(QColor(mix(base.red(), pattern.red()), mix(base.green(), pattern.green()),
                                    mix(base.blue(), pattern.blue())));
    }
    return format;
}

bool Parser::numberingKeyword(const Keyword &kw, bool hasParam, int param)
{
    Group &g = state();
    switch (kw.word) {
    case Word::Pn:
        if (g.dest == Dest::Text) {
            g.dest = Dest::Numbering;
            m_numbering = Numbering();
        } else {
            skipGroup();
        }
        return true;
    case Word::PnTextBefore:
    case Word::PnTextAfter:
        if (g.dest == Dest::Numbering) {
            g.dest = kw.word == Word::PnTextBefore ? Dest::NumberingBefore : Dest::NumberingAfter;
            m_numberingBytes.clear();
        } else {
            skipGroup();
        }
        return true;
    default:
        break;
    }
    if (g.dest != Dest::Numbering)
        return false;
    switch (kw.word) {
    case Word::PnBullet:
        m_numbering.bullet = true;
        break;
    case Word::PnBody:
        m_numbering.level = 0;
        break;
    case Word::PnContinue:
        m_numbering.continues = true;
        break;
    case Word::PnLevel:
        m_numbering.level = hasParam ? qBound(1, param, 9) : 1;
        break;
    case Word::PnDec:
        m_numbering.style = NumberStyle::Decimal;
        break;
    case Word::PnUcLtr:
        m_numbering.style = NumberStyle::UpperLetter;
        break;
    case Word::PnLcLtr:
        m_numbering.style = NumberStyle::LowerLetter;
        break;
    case Word::PnUcRm:
        m_numbering.style = NumberStyle::UpperRoman;
        break;
    case Word::PnLcRm:
        m_numbering.style = NumberStyle::LowerRoman;
        break;
    case Word::PnStart:
        m_numbering.start = qBound(0, param, 32767);
        break;
    case Word::PnF:
        m_numbering.font = param;
        break;
    default:
        return false;
    }
    return true;
}

void Parser::addNumberingText(const QString &text)
{
    const Dest dest = state().dest;
    if (dest != Dest::NumberingBefore && dest != Dest::NumberingAfter)
        return;
    QString &target = dest == Dest::NumberingBefore ? m_numbering.before : m_numbering.after;
    if (target.size() < 64) {
        target += m_decoder.decode(m_numberingBytes, m_ansiCodePage) + text;
    }
    m_numberingBytes.clear();
}

QString romanNumber(int value)
{
    static const std::pair<int, const char *> digits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                          {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                          {5, "v"},    {4, "iv"},   {1, "i"}};
    QString result;
    for (const auto &[step, text] : digits) {
        for (; value >= step; value -= step)
            result += QLatin1String(text);
    }
    return result;
}

// 1 a, 26 z, 27 aa, 28 bb: letters repeat as word processors count them.
QString letterNumber(int value)
{
    if (value <= 0)
        return QString::number(value);
    return QString((value - 1) / 26 + 1, QChar(u'a' + (value - 1) % 26));
}

QString Parser::numberLabel(const Numbering &numbering)
{
    if (numbering.bullet) {
        const auto font = m_fonts.find(numbering.font);
        const bool symbolFont = font != m_fonts.end()
                                && (font->second.codePage == RtfCodePage::Symbol
                                    || font->second.family.startsWith(QLatin1String("Symbol"), Qt::CaseInsensitive)
                                    || font->second.family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive));
        const QString text = numbering.before.trimmed();
        if (text.isEmpty() || symbolFont || text == QStringView(u"\u00B7")
            || (text.size() == 1 && text.at(0).unicode() >= 0xF000 && text.at(0).unicode() <= 0xF0FF))
            return QStringLiteral("\u2022");
        return text;
    }
    const int level = numbering.level;
    if (m_previousNumberLevel < 0 || level > m_previousNumberLevel)
        m_numberCounters[size_t(level)] = numbering.start;
    else
        ++m_numberCounters[size_t(level)];
    m_previousNumberLevel = level;
    const int value = m_numberCounters[size_t(level)];
    QString number;
    switch (numbering.style) {
    case NumberStyle::Decimal:
        number = QString::number(value);
        break;
    case NumberStyle::UpperLetter:
        number = letterNumber(value).toUpper();
        break;
    case NumberStyle::LowerLetter:
        number = letterNumber(value);
        break;
    case NumberStyle::UpperRoman:
        number = romanNumber(value).toUpper();
        break;
    case NumberStyle::LowerRoman:
        number = romanNumber(value);
        break;
    }
    return numbering.before + number + numbering.after;
}

// Old-style numbered paragraphs carry their label in \pntext for readers
// that do not number; where a writer left it out, the label is made here.
void Parser::labelParagraph(const ParaState &para)
{
    const bool labelled = m_paragraphLabelled;
    m_paragraphLabelled = false;
    m_paragraphEnded = true;
    if (para.numbering < 0 || para.numbering >= int(m_numberings.size())) {
        m_previousNumberLevel = -1;
        return;
    }
    const Numbering &numbering = m_numberings[size_t(para.numbering)];
    if (numbering.continues)
        return;
    if (labelled) {
        m_previousNumberLevel = numbering.bullet ? -1 : numbering.level;
        return;
    }
    const QString label = numberLabel(numbering);
    QTextCursor start(m_cursor);
    start.setPosition(m_cursor.block().position());
    start.insertText(label + u'\t', charFormat(m_textState));
}

QTextCharFormat Parser::charFormat(const CharState &chr) const
{
    for (const auto &[state, format] : m_formatCache) {
        if (state == chr)
            return format;
    }
    QTextCharFormat format;
    const auto font = m_fonts.find(chr.font >= 0 ? chr.font : m_defaultFont);
    if (font != m_fonts.end() && !font->second.families.isEmpty()) {
        format.setFontFamilies(font->second.families);
        format.setFontStyleHint(font->second.hint);
    }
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
    if (chr.link > 0 && chr.link <= m_links.size()) {
        format.setAnchor(true);
        format.setAnchorHref(m_links.at(chr.link - 1));
    }
    if (chr.vertical)
        format.setVerticalAlignment(chr.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                     : QTextCharFormat::AlignSubScript);
    if (chr.foreground > 0 && chr.foreground < int(m_colors.size()) && m_colors[chr.foreground].isValid())
        format.setForeground(m_colors[chr.foreground]);
    if (chr.background > 0 && chr.background < int(m_colors.size()) && m_colors[chr.background].isValid())
        format.setBackground(m_colors[chr.background]);
    if (m_formatCache.size() >= FormatCacheSize)
        m_formatCache.clear();
    m_formatCache.emplace_back(chr, format);
    return format;
}

QTextBlockFormat Parser::blockFormat(const ParaState &para) const
{
    QTextBlockFormat format;
    switch (para.alignment) {
    case 1:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case 2:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case 3:
        format.setAlignment(Qt::AlignJustify);
        break;
    default:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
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
        if (para.tabs[i] > lineStart)
            tabs.append(QTextOption::Tab(pixels(para.tabs[i] - lineStart), QTextOption::TabType(para.tabKinds[i])));
    }
    if (para.firstIndent < 0 && para.leftIndent > 0 && lineStart >= 0
        && std::none_of(para.tabs.begin(), para.tabs.begin() + para.tabCount,
                        [&](int tab) { return tab > lineStart && tab <= para.leftIndent; }))
        tabs.append(QTextOption::Tab(pixels(-para.firstIndent), QTextOption::LeftTab));
    if (!tabs.isEmpty()) {
        std::sort(tabs.begin(), tabs.end(),
                  [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; });
        format.setTabPositions(tabs);
    }
    return format;
}

} // namespace

bool RtfReader::isRtf(const QByteArray &data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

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
