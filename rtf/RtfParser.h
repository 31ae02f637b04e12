#pragma once

// The parser behind RtfReader, shared by the files that read each part of a
// document: RtfReader.cpp reads groups, text, characters and paragraphs,
// RtfReaderKeywords.cpp knows the control words, and RtfReaderTables.cpp,
// RtfReaderLists.cpp, RtfReaderPictures.cpp and RtfReaderFields.cpp read
// what their names say.

#include "rtf/PageSetup.h"
#include "rtf/RtfCodePage.h"
#include "rtf/RtfReader.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QTextList>
#include <QTextOption>

#include <array>
#include <map>
#include <optional>
#include <vector>

class QImage;
class QTextDocument;
class QTextListFormat;
class QTextTable;
struct RtfMetafile;

namespace RtfParsing {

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
    ListTable,       // {\*\listtable}: the lists' levels
    LevelText,       // {\leveltext}: a level's label, numbers as placeholders
    ListOverrides,   // {\*\listoverridetable}: which list each \ls names
};

enum class PictureType : quint8 { Other, Png, Jpeg, Dib, Wmf, Emf };

// A control word's number, when it has one.
struct Parameter
{
    bool given = false;
    int value = 0;

    // A toggle such as \b is on without a number and off with \b0.
    bool on() const { return !given || value != 0; }
};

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
    int link = 0;  // 1-based index of the link address, 0 for none
    int field = 0; // 1-based index of the kept field the text is the result of, 0 for none

    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && foreground == o.foreground && background == o.background
               && vertical == o.vertical && bold == o.bold && italic == o.italic && underline == o.underline
               && strike == o.strike && capitals == o.capitals && hidden == o.hidden && link == o.link
               && field == o.field;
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
    int list = 0;       // \ls: the list the paragraph is an item of, 0 for none
    int listLevel = 0;  // \ilvl
};

struct Group
{
    const char *start = nullptr; // where its "{" stands in the input
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text;
    int uc = 1;
    bool listLabel = false;
    bool nestedRowDefinition = false; // inside {\*\nesttableprops}
    bool field = false;               // a {\field} group
    int fieldResult = 0;              // of a field group: its kept field, once the result opened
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
    std::vector<int> edges;        // right edges of the columns in twips, when rows were defined
    std::vector<int> cellStarts;   // column of each cell of the current row, then its end
    std::vector<int> plannedEdges; // the cell edges the current row's cells were placed by
    int appendedColumns = 0;       // columns the current row's cells added at the right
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

// What a cell held, taken out to be put into another column of its row.
struct CellContent
{
    bool taken = false;
    QTextDocumentFragment fragment;
    QTextBlockFormat blockFormat; // of its first paragraph, which the fragment does not carry
    QTextCharFormat blockCharFormat;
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

// A level of a {\list}: its label.
struct ListLevel
{
    bool bullet = false;
    bool numbered = true; // \levelnfc255 shows no number
    NumberStyle style = NumberStyle::Decimal;
    int start = 1;
    QString before;
    QString after;
};

struct ListDefinition
{
    int id = 0;
    std::vector<ListLevel> levels;
};

struct Picture
{
    PictureType type = PictureType::Other;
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

inline int hexValue(char c)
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
inline int twips(int value)
{
    return qBound(-100000, value, 100000);
}

inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Parser
{
public:
    Parser(const QByteArray &rtf, QTextCursor &cursor);
    void reportProgressTo(const RtfReader::Progress *progress);
    // False when the progress report asked to stop.
    bool run();

private:
    enum class KeywordKind : quint8 {
        Value,              // formatting, text or a break
        Destination,        // a group this reader shows or reads, which \* may introduce
        UnicodeAlternative, // \ud, the shown half of \upr
        Skipped,            // a group that never shows, skipped whole
    };
    struct Keyword
    {
        const char *name;
        void (*handle)(Parser &parser, Parameter parameter);
        KeywordKind kind = KeywordKind::Value;
    };
    // Each control word this reader knows, with what it does; words that
    // mean the same as another are aliases of it.
    static const Keyword s_keywords[];
    static const std::pair<const char *, const char *> s_aliases[];
    static const char *const s_skipped[];
    static const Keyword *findKeyword(const char *word, int length);

    Group &state() { return m_groups.back(); }
    const Group &state() const { return m_groups.back(); }
    CharState &chr() { return state().chr; }
    ParaState &para() { return state().para; }

    // Groups, text and paragraphs: RtfReader.cpp
    void openGroup();
    void closeGroup();
    void skipGroup();
    void controlWord();
    void controlSymbol(char symbol);
    void addText(const char *begin, const char *end);
    void addByte(char byte);
    void addChar(char16_t c);
    void addUnicode(Parameter parameter);
    void readBinary(Parameter parameter);
    void addTabStop(int position);
    void openUpr();
    void markListLabel();

    void noteFormat();
    void flushBytes();
    void flushText();
    void beginContent();
    void paragraphBreak();
    void softBreak();
    void finish();
    void takeParagraph(const ParaState &para);
    void setParagraphFormat(QTextBlockFormat format);

    void openFontTable();
    void selectFont(int number);
    void setFontCharset(int charset);
    void setFontCodePage(int page);
    void setFontHint(QFont::StyleHint hint);
    void openFontAlternate();
    void commitFont();
    int fontCodePage();
    char16_t unicodeChar(int param) const;
    void openColorTable();
    void commitColor();
    QColor color(int index, const QColor &fallback = {}) const;

    int codePage() const;
    QTextCharFormat charFormat(const CharState &chr) const;
    QTextBlockFormat blockFormat(const ParaState &para) const;

    // Tables: RtfReaderTables.cpp
    RowDefinition &rowDefinition();
    RowDefinition *definedRow();
    CellDefinition *definedCell();
    Border *definedBorder();
    void defineCell(int right);
    void chooseCellBorder(int side);
    void settlePendingParagraph();
    void enterTables(int level);
    void openTable(int level);
    void startRow(OpenTable &table);
    std::vector<int> cellEdges(const RowDefinition &definition) const;
    std::vector<int> columnEdges(const RowDefinition &definition) const;
    static bool zeroWidth(const RowDefinition &definition, int cell);
    void splitColumns(OpenTable &open, int edge);
    void planRow(OpenTable &open);
    bool definedLate(const OpenTable &open, const RowDefinition &definition) const;
    void replanRow(OpenTable &open);
    std::vector<CellContent> takeCells(OpenTable &open, int cells);
    void putCells(OpenTable &open, const std::vector<CellContent> &contents);
    void splitRow(OpenTable &open);
    void reshapeTable(OpenTable &open);
    int columnOf(const OpenTable &open, int cell) const;
    void enterCell(OpenTable &table);
    static void appendColumn(OpenTable &open);
    void closeTable();
    void endCell(int level);
    void endRow(int level);
    int nestedLevel();
    void formatRow(OpenTable &open, const RowDefinition &definition, int cells);
    void extendVerticalMerge(OpenTable &open, int top, int row, int column);
    void formatTable(OpenTable &open, const RowDefinition &definition);
    QTextTableCellFormat cellFormat(const CellDefinition &cell, const RowDefinition &row) const;

    // Old-style paragraph numbering: RtfReaderLists.cpp
    void openNumbering();
    void openNumberingText(Dest dest);
    Numbering *numberingRead();
    void addNumberingText(const QString &text);
    void labelParagraph(const ParaState &para);
    QString numberLabel(const Numbering &numbering);
    // Lists: RtfReaderLists.cpp
    void openListTable(Dest dest);
    void addListDefinition();
    void addListLevel();
    ListLevel *listLevelRead();
    void openLevelText();
    void endLevelText();
    void setListId(int id);
    void setList(int number);
    QTextList *listFor(const ParaState &para);
    QTextList *listFor(const Numbering &numbering);
    static bool listFormat(bool bullet, NumberStyle style, const QString &text, const QString &font,
                           QTextListFormat &format);
    void makeListItem(QTextList *list, bool labelled);

    // Pictures and drawing shapes: RtfReaderPictures.cpp
    void openPicture();
    void openShapeInstructions();
    void openShapeName();
    void readShapeResult();
    void finishPicture();
    void insertMetafile(const Picture &picture);
    void insertImage(const QImage &image, QSizeF size, const RtfMetafile *metafile = nullptr);

    // The page: paper, margins and orientation, from the document's
    // settings or its first section's.
    void setPage(int PageSetup::*field, Parameter parameter);
    void setLandscape();
    void endSection();

    // Fields and footnote marks: RtfReaderFields.cpp
    void openFieldInstruction();
    void openFieldResult();
    void endFieldInstruction();
    void addFootnoteMark();
    void openField();
    void endField(const char *start, int field);

    // What is kept without being shown: RtfReaderKept.cpp
    void keepForDocument(bool information);
    void keepInline();
    void keepDocumentWord(const char *word, Parameter parameter);
    void addKeeper(const QByteArray &rtf, const CharState &chr, const QString &label);
    void finishKept();
    void addSourceTables(QTextFormat &format) const;

    bool progressAllowsGoingOn();

    const char *const m_begin;
    const char *m_pos;
    const char *const m_end;
    const RtfReader::Progress *m_progress = nullptr;
    const char *m_nextReport;
    QTextCursor &m_cursor;
    QTextDocument *m_document;
    RtfCodePage::Decoder m_decoder;

    std::vector<Group> m_groups;
    int m_overflowDepth = 0;
    bool m_starPending = false;
    int m_unicodeSkip = 0;
    bool m_done = false;
    int m_footnotes = 0;
    // Only a document read into an empty one brings its page and what
    // belongs to the whole document; a piece pasted into another does not.
    bool m_wholeDocument = false;
    bool m_firstSection = true;
    std::optional<PageSetup> m_page;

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
    QByteArray m_fieldInstructionGroup; // the last {\*\fldinst} as it came
    struct KeptField
    {
        int id;
        QByteArray instruction;
        bool shown;
    };
    std::vector<KeptField> m_fields;
    QByteArray m_documentRtf;
    mutable QStringList m_sourceFonts; // the file's tables for kept RTF, made when first needed
    mutable QStringList m_sourceColors;
    mutable bool m_sourceTablesMade = false;
    QByteArray m_informationRtf;
    int m_lastKeeper = -1; // position of the last keeper, which groups right after it join
    QTextCharFormat m_lastKeeperFormat;
    int m_keeperJoins = 0;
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
    std::vector<ListDefinition> m_lists;
    std::map<int, int> m_listOverrides; // \ls number to list id
    int m_overrideListId = 0;
    QString m_levelText;
    // A list is gone when its last item is: the pointers tell.
    std::map<std::pair<int, int>, QPointer<QTextList>> m_listsMade; // by \ls and level
    std::array<QPointer<QTextList>, 10> m_numberingLists;             // old-style, by level, while they run
};

} // namespace RtfParsing
