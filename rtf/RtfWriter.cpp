/*
 * Converts a QTextDocument, or a character range of it, into RTF bytes. A Writer walks blocks,
 * tables and nested frames and appends paragraph, character, list, picture and field markup to a
 * body buffer. As it goes, it collects the fonts, colours and lists that the markup names.
 * header() then builds the font, colour and list tables from what was collected, plus the page and
 * information settings when the range is the whole document, so it has to run after the body is
 * written. RtfWriter::write does all of this in one call, while RtfStepWriter keeps a Writer and a
 * root-frame iterator so a document can be written one top-level item at a time, with the header
 * asked for last.
 */
#include "rtf/RtfWriter.h"

#include "rtf/PageSetup.h"
#include "rtf/RtfKeptParts.h"
#include "rtf/RtfMetafile.h"
#include "rtf/TextEncoding.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// At 15 twips per pixel, 96 pixels make the 1440 twips of an inch.
constexpr double TwipsPerPixel = 15.0;
// Hex characters per picture-data line, so each line holds 64 bytes.
constexpr int HexLineLength = 128;
// In pixels: the widest hanging first-line indent given to list items that have no text indent of
// their own.
constexpr double ListLabelWidth = 24.0;
// The width tables without widths of their own are given: a page of A4
// less the usual margins.
constexpr int DefaultTableTwips = 9638;
// Row gap in twips for tables and cells whose padding is zero or unset.
constexpr int DefaultCellGap = 108;

// The input is clamped to ±100000 pixels so the result (at most ±1500000) always fits an int; for
// example, 10.4 pixels gives 156 twips.
int twips(double pixels)
{
    return int(std::lround(qBound(-1.0e5, pixels, 1.0e5) * TwipsPerPixel));
}

// The kind of font, so that readers without the font itself choose one
// of the same kind.
const char *familyClass(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::Serif:
        return "\\froman";
    case QFont::SansSerif:
        return "\\fswiss";
    case QFont::TypeWriter:
    case QFont::Monospace:
        return "\\fmodern";
    case QFont::Cursive:
        return "\\fscript";
    case QFont::Decorative:
    case QFont::Fantasy:
        return "\\fdecor";
    default:
        return "\\fnil";
    }
}

// Keeps what the steps of one conversion share. Font 0 is always the document's default font,
// which \deff0 names. Colours are numbered from 1 because the colour table's first entry is left
// empty.
class Writer
{
public:
    explicit Writer(const QTextDocument *document);
    QByteArray write(int start, int end);

    // The parts of write(), for a whole document written in steps: the
    // range, then the items of the top frame one by one, then the header
    // that names what they used.
    void setRange(int start, int end);
    void flowItem(const QTextFrame::iterator &it);
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }
    QByteArray header();

private:
    bool inRange(const QTextBlock &block) const;
    bool rangeHoldsFrames() const;
    void paragraphs();
    void flow(QTextFrame::iterator it);
    void block(const QTextBlock &block, const char *ending);
    void table(QTextTable *table);
    void tableRow(QTextTable *table, int row, const std::vector<int> &edges);
    void cellBorders(const QTextTableCellFormat &format, const QTextTableFormat &table);
    std::vector<int> columnEdges(const QTextTable *table) const;
    void paragraph(const QTextBlock &block);
    void listLabel(const QTextBlock &block);
    int listNumber(const QTextList *list);
    QByteArray listTables() const;
    void fragment(const QTextFragment &fragment, int from, int to);
    void characterFormat(const QTextCharFormat &format);
    void keeper(const QTextCharFormat &format);
    void text(QStringView text);
    void picture(const QTextImageFormat &format);
    void metafilePicture(const RtfMetafile &metafile);
    void hexLines(const QByteArray &bytes);
    QImage image(const QString &name) const;
    int fontIndex(const QTextCharFormat &format);
    int colorIndex(const QColor &color);
    QByteArray header(const QByteArray &settings) const;
    bool wholeDocument() const { return m_start == 0 && m_end == m_last; }
    QByteArray documentSettings();
    QByteArray kept(const QByteArray &rtf, const QTextFormat &source);
    int familyIndex(const QString &family, QFont::StyleHint hint);
    void fieldBoundary(const QTextCharFormat &format);

    void number(const char *word, int value)
    {
        m_body.append(word);
        m_body.append(QByteArray::number(value));
    }

    const QTextDocument *m_document;
    // Used for text whose format gives no size of its own.
    double m_defaultPoints;
    // m_fonts and m_fontHints share indices, the font numbers; m_fontIndex maps a family to that
    // number so each family is listed once.
    QStringList m_fonts;
    QList<QFont::StyleHint> m_fontHints;
    QHash<QString, int> m_fontIndex;
    // Keyed by RGB without alpha; the value is the colour's 1-based number in the colour table.
    QList<QColor> m_colors;
    QHash<QRgb, int> m_colorIndex;
    // Keyed by the document's character format index; holds the markup characterFormat() wrote the
    // first time that format was met.
    QHash<int, QByteArray> m_formatMarkup;
    std::vector<const QTextList *> m_lists; // in the order of their \\ls numbers
    QByteArray m_body;
    // Character positions of the range; m_last is characterCount() - 1, the position of the
    // document's final paragraph separator.
    int m_start = 0;
    int m_end = 0;
    int m_last = 0;
    // Table nesting depth: 0 outside tables, 1 in a top-level table.
    int m_tableLevel = 0;
    // FieldId of the field whose group is open in the body, or 0 if none is.
    int m_openField = 0;
};

// The default size is taken from the point size, else from the pixel size at 0.75 points per
// pixel, else 12 points; for example, a 16-pixel font gives 12 points.
Writer::Writer(const QTextDocument *document)
    : m_document(document)
{
    const QFont font = document->defaultFont();
    m_defaultPoints = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 12.0;
    m_fonts.append(font.family());
    m_fontHints.append(font.styleHint());
    m_fontIndex.insert(font.family(), 0);
}

// An empty range still yields a header and the ending. The frame walk is needed only when a child
// frame touches the range; otherwise the blocks are read straight from the range's start.
QByteArray Writer::write(int start, int end)
{
    setRange(start, end);
    if (m_start < m_end && rangeHoldsFrames())
        flow(m_document->rootFrame()->begin());
    else if (m_start < m_end)
        paragraphs();
    QByteArray rtf = header();
    rtf.append(m_body);
    rtf.append(RtfStepWriter::Ending);
    return rtf;
}

// For example, with 11 characters m_last is 10, so setRange(-5, 50) gives 0..10; an end below the
// start is raised to the start, which makes the range empty.
void Writer::setRange(int start, int end)
{
    m_last = qMax(0, m_document->characterCount() - 1);
    m_start = qBound(0, start, m_last);
    m_end = qBound(m_start, end, m_last);
}

QByteArray Writer::header()
{
    // Kept RTF may add fonts and colours: the tables come after it is written.
    const QByteArray settings = wholeDocument() ? documentSettings() : QByteArray();
    return header(settings);
}

// A field's result goes inside the field it came from; the fragments of
// one result share its number.
void Writer::fieldBoundary(const QTextCharFormat &format)
{
    // Keeper fragments count as field 0, so they are never written inside a field group.
    const int field = RtfKeptParts::isKeeper(format) ? 0 : format.intProperty(RtfKeptParts::FieldId);
    if (field == m_openField)
        return;
    // "}}" closes both the \fldrslt group and the \field group, so going straight from one field
    // to another closes the first before opening the second.
    if (m_openField)
        m_body.append("}}");
    m_openField = field;
    if (field) {
        m_body.append("{\\field");
        // The field instruction is kept RTF, so its font and colour numbers are renumbered into
        // this file's tables.
        m_body.append(kept(format.property(RtfKeptParts::FieldInstruction).toByteArray(), format));
        m_body.append("{\\fldrslt ");
    }
}

// What belongs to the whole document, not to a piece of it: its
// information, its page, and its headers and footers.
QByteArray Writer::documentSettings()
{
    // The root frame's format carries the source font and colour lists that kept() needs for the
    // document-level RTF.
    const QTextFrameFormat root = m_document->rootFrame()->frameFormat();
    QByteArray rtf = kept(RtfKeptParts::documentRtf(m_document, RtfKeptParts::InformationRtf), root);
    // Page words are written only when PageSetup::of returns a page; the kept information RTF and
    // document RTF are written either way.
    if (const std::optional<PageSetup> page = PageSetup::of(m_document)) {
        const auto word = [&rtf](const char *name, int value) { rtf.append(name + QByteArray::number(value)); };
        word("\\paperw", page->paperWidth);
        word("\\paperh", page->paperHeight);
        word("\\margl", page->leftMargin);
        word("\\margr", page->rightMargin);
        word("\\margt", page->topMargin);
        word("\\margb", page->bottomMargin);
        if (page->gutter)
            word("\\gutter", page->gutter);
        if (page->landscape)
            rtf.append("\\landscape");
        // The first section says the same, for readers that take the page
        // from the section only.
        rtf.append("\\sectd");
        word("\\pgwsxn", page->paperWidth);
        word("\\pghsxn", page->paperHeight);
        word("\\marglsxn", page->leftMargin);
        word("\\margrsxn", page->rightMargin);
        word("\\margtsxn", page->topMargin);
        word("\\margbsxn", page->bottomMargin);
        if (page->gutter)
            word("\\guttersxn", page->gutter);
        if (page->landscape)
            rtf.append("\\lndscpsxn");
        rtf.append('\n');
    }
    rtf.append(kept(RtfKeptParts::documentRtf(m_document, RtfKeptParts::DocumentRtf), root));
    return rtf;
}

// Kept RTF with the fonts and colours of the file it came from numbered as
// this file numbers them.
QByteArray Writer::kept(const QByteArray &rtf, const QTextFormat &source)
{
    // Empty RTF is returned as it is, without reading the source tables.
    if (rtf.isEmpty())
        return rtf;
    QHash<int, QString> families;
    // Each entry is split at its first '=' into the source font number and the family name.
    for (const QString &entry : source.property(RtfKeptParts::SourceFonts).toStringList()) {
        const qsizetype equals = entry.indexOf(u'=');
        families.insert(entry.left(equals).toInt(), entry.mid(equals + 1));
    }
    const QStringList colors = source.property(RtfKeptParts::SourceColors).toStringList();
    // A source number with no known family maps to font 0; a known family is added to the font
    // table if new, with no style hint.
    const auto font = [&](int number) {
        const QString family = families.value(number);
        return family.isEmpty() ? 0 : familyIndex(family, QFont::AnyStyle);
    };
    // A colour number outside the list, or one that does not parse, gives an invalid QColor and so
    // maps to 0, the empty first entry of the colour table.
    const auto color = [&](int number) {
        const QColor value(colors.value(number));
        return value.isValid() ? colorIndex(value) : 0;
    };
    return RtfKeptParts::renumbered(rtf, font, color);
}

bool Writer::inRange(const QTextBlock &block) const
{
    // A block is in the range when its separator is at or after m_start and it starts before
    // m_end. When the range runs to the document's end, the block starting at m_last also counts,
    // which is an empty last paragraph. For example, with range 5..12, a block at 0 of length 6 is
    // in (separator at 5), and a block at 12 is out unless 12 is m_last.
    return block.position() + block.length() - 1 >= m_start
           && (block.position() < m_end || (block.position() == m_last && m_end == m_last));
}

bool Writer::rangeHoldsFrames() const
{
    const QList<QTextFrame *> frames = m_document->rootFrame()->childFrames();
    return std::any_of(frames.cbegin(), frames.cend(), [this](const QTextFrame *frame) {
        // Widening each frame by one position on both sides lets a frame that only touches the
        // range edge count as well.
        return frame->firstPosition() - 1 < m_end && frame->lastPosition() + 1 > m_start;
    });
}

// A range of plain paragraphs is written from its first block on, without
// walking the document from its start: a small range of a large document
// costs what the range holds.
void Writer::paragraphs()
{
    // The loop stops at the first block past the range, so blocks after m_end are never visited.
    for (QTextBlock it = m_document->findBlock(m_start); it.isValid() && inRange(it); it = it.next())
        block(it, nullptr);
}

// Tables wholly inside the range are written as tables; of a table cut by
// the range's ends only the paragraphs inside it are.
void Writer::flow(QTextFrame::iterator it)
{
    for (; !it.atEnd(); ++it)
        flowItem(it);
}

// A table is written as a table only when it lies strictly inside the range. Any other frame that
// overlaps the range, including a cut table, is walked for its blocks, which inRange() then
// filters and block() writes as plain paragraphs. Frames wholly outside the range are skipped.
void Writer::flowItem(const QTextFrame::iterator &it)
{
    QTextFrame *frame = it.currentFrame();
    if (!frame) {
        if (inRange(it.currentBlock()))
            block(it.currentBlock(), nullptr);
        return;
    }
    QTextTable *inner = qobject_cast<QTextTable *>(frame);
    if (inner && inner->firstPosition() > m_start && inner->lastPosition() < m_end)
        table(inner);
    else if (frame->lastPosition() >= m_start && frame->firstPosition() <= m_end)
        flow(frame->begin());
}

// The ending is null for flowing text, and is the cell end or "\par\n" inside a table written as a
// table.
void Writer::block(const QTextBlock &block, const char *ending)
{
    paragraph(block);
    // A block cut at its start by the range loses its list label and keeps only its text.
    if (block.textList() && block.position() >= m_start)
        listLabel(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment piece = it.fragment();
        // Each fragment is clipped to the range; for example, a fragment at 10 of length 8 with
        // range 12..15 gives from 12 to 15, three characters.
        const int from = qMax(m_start, piece.position());
        const int to = qMin(m_end, piece.position() + piece.length());
        if (from < to) {
            fieldBoundary(piece.charFormat());
            fragment(piece, from, to);
        }
    }
    // Any field still open is closed here, so a field group never spans a paragraph break.
    fieldBoundary(QTextCharFormat());
    if (ending) {
        m_body.append(ending);
        return;
    }
    // Readers take a final \par as the end of the last paragraph, not
    // as the start of another one: an empty last paragraph needs one.
    const int separator = block.position() + block.length() - 1;
    // A separator inside the range gives \par, while the last paragraph's separator at m_last does
    // not. An empty last paragraph after others does get one, so that it exists in the output; an
    // empty document writes none.
    if (separator < m_end || (separator == m_last && block.length() == 1 && block.position() > 0))
        m_body.append("\\par\n");
}

// Rows as word processors write them: a cell spanning columns is one wide
// cell, a cell spanning rows continues in the rows below as empty cells
// marked as merged with the one above.
void Writer::table(QTextTable *table)
{
    // The raised level makes paragraph() mark every paragraph \intbl with its \itap, and picks the
    // nested control words below.
    ++m_tableLevel;
    // The column edges are computed once and shared by every row of the table.
    const std::vector<int> edges = columnEdges(table);
    const QByteArray cellEnd = m_tableLevel > 1 ? "\\nestcell " : "\\cell ";
    for (int row = 0; row < table->rows(); ++row) {
        // A top-level row's definition goes before its cells; a nested row's goes after them,
        // inside \*\nesttableprops.
        if (m_tableLevel == 1)
            tableRow(table, row, edges);
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (!cell.isValid())
                break;
            // Columns covered by a spanning cell are skipped; for example, a cell at column 1
            // spanning 3 sets column to 3, and the loop goes on at 4.
            column = cell.column() + cell.columnSpan() - 1;
            // The cell began in an earlier row, so this is a merged continuation and only an empty
            // cell with its level is written.
            if (cell.row() != row) {
                m_body.append("\\pard\\intbl");
                number("\\itap", m_tableLevel);
                m_body.append(cellEnd);
                continue;
            }
            // Only the cell's last block ends with the cell end; its earlier blocks end with \par.
            const QTextBlock last = cell.lastCursorPosition().block();
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                QTextFrame *frame = it.currentFrame();
                if (QTextTable *inner = qobject_cast<QTextTable *>(frame))
                    this->table(inner);
                else if (frame)
                    flow(frame->begin());
                else
                    block(it.currentBlock(), it.currentBlock() == last ? cellEnd.constData() : "\\par\n");
            }
        }
        if (m_tableLevel == 1) {
            m_body.append("\\row\n");
        } else {
            m_body.append("{\\*\\nesttableprops");
            tableRow(table, row, edges);
            m_body.append("\\nestrow}{\\nonesttables\\par}\n");
        }
    }
    --m_tableLevel;
}

// Row definition: gap, alignment, indent, header flag, then for each cell its merge, vertical
// alignment, borders, shading and right edge.
void Writer::tableRow(QTextTable *table, int row, const std::vector<int> &edges)
{
    const QTextTableFormat format = table->format();
    m_body.append("\\trowd");
    const QTextTableCellFormat first = table->cellAt(row, 0).format().toTableCellFormat();
    // The gap comes from the first cell's left padding when that cell sets one, else from the
    // table's cell padding.
    const double padding =
        first.hasProperty(QTextFormat::TableCellLeftPadding) ? first.leftPadding() : format.cellPadding();
    number("\\trgaph", padding > 0 ? twips(padding) : DefaultCellGap);
    if (format.alignment() & Qt::AlignHCenter)
        m_body.append("\\trqc");
    else if (format.alignment() & Qt::AlignRight)
        m_body.append("\\trqr");
    // \trleft is written only when the margin is not zero twips.
    if (const int left = twips(format.leftMargin()))
        number("\\trleft", left);
    // Rows below headerRowCount() are marked as header rows.
    if (row < format.headerRowCount())
        m_body.append("\\trhdr");
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!cell.isValid())
            break;
        // A cell that reaches past the last column ends at the table's edge.
        column = qMin(cell.column() + cell.columnSpan(), int(edges.size())) - 1;
        if (cell.rowSpan() > 1)
            m_body.append(cell.row() == row ? "\\clvmgf" : "\\clvmrg");
        const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        if (cellFormat.verticalAlignment() == QTextCharFormat::AlignMiddle)
            m_body.append("\\clvertalc");
        else if (cellFormat.verticalAlignment() == QTextCharFormat::AlignBottom)
            m_body.append("\\clvertalb");
        cellBorders(cellFormat, format);
        if (cellFormat.background().style() != Qt::NoBrush)
            number("\\clcbpat", colorIndex(cellFormat.background().color()));
        // \cellx gives the right edge of the cell's last column.
        number("\\cellx", edges[size_t(column)]);
    }
    m_body.append('\n');
}

// Each side is decided separately: its width, style and brush come from the cell when it sets
// them, else from the table.
void Writer::cellBorders(const QTextTableCellFormat &cell, const QTextTableFormat &table)
{
    struct Side
    {
        const char *word;
        QTextFormat::Property width;
        QTextFormat::Property style;
        QTextFormat::Property brush;
    };
    // One entry per side: its control word and the cell properties for width, style and brush.
    static const Side sides[] = {
        {"\\clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
         QTextFormat::TableCellTopBorderBrush},
        {"\\clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
         QTextFormat::TableCellLeftBorderBrush},
        {"\\clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
         QTextFormat::TableCellBottomBorderBrush},
        {"\\clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
         QTextFormat::TableCellRightBorderBrush},
    };
    for (const Side &side : sides) {
        // A cell without borders of its own has the table's.
        const bool own = cell.hasProperty(side.width);
        // Whether the cell has its own width decides where both the width and the brush come from;
        // the style falls back on its own test.
        const double width = own ? cell.doubleProperty(side.width) : table.border();
        const auto style = QTextFrameFormat::BorderStyle(cell.hasProperty(side.style) ? cell.intProperty(side.style)
                                                                                      : int(table.borderStyle()));
        // A side with zero width or no style gets no border words at all.
        if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
            continue;
        m_body.append(side.word);
        // Double, dotted and the dash styles map to their words; every other style is written as a
        // single line.
        switch (style) {
        case QTextFrameFormat::BorderStyle_Double:
            m_body.append("\\brdrdb");
            break;
        case QTextFrameFormat::BorderStyle_Dotted:
            m_body.append("\\brdrdot");
            break;
        case QTextFrameFormat::BorderStyle_Dashed:
        case QTextFrameFormat::BorderStyle_DotDash:
        case QTextFrameFormat::BorderStyle_DotDotDash:
            m_body.append("\\brdrdash");
            break;
        default:
            m_body.append("\\brdrs");
            break;
        }
        // The width in twips is held to 1..255.
        number("\\brdrw", qBound(1, twips(width), 255));
        const QBrush brush = own ? cell.brushProperty(side.brush) : table.borderBrush();
        // A border without a brush is written black.
        number("\\brdrcf", colorIndex(brush.style() != Qt::NoBrush ? brush.color() : QColor(Qt::black)));
    }
}

// The right edge of each column in twips: fixed widths as they are,
// percentages of the page, and what is left shared by the other columns.
std::vector<int> Writer::columnEdges(const QTextTable *table) const
{
    // Sizes are in twips. A fixed or percentage width that comes to 0 twips also takes the shared
    // width, although it was not counted among the open columns.
    const QTextTableFormat format = table->format();
    const QList<QTextLength> widths = format.columnWidthConstraints();
    const int columns = table->columns();
    // The page width is the document's text width when that is set, else DefaultTableTwips.
    const int page = m_document->textWidth() > 0 ? twips(m_document->textWidth()) : DefaultTableTwips;
    std::vector<int> sizes(size_t(columns), 0);
    int used = 0;
    int open = 0;
    for (int i = 0; i < columns; ++i) {
        // Columns beyond the constraint list get a default QTextLength, which is neither fixed nor
        // percentage, so they count as open.
        const QTextLength width = widths.value(i);
        if (width.type() == QTextLength::FixedLength)
            sizes[size_t(i)] = twips(width.rawValue());
        else if (width.type() == QTextLength::PercentageLength)
            sizes[size_t(i)] = int(page * width.rawValue() / 100);
        else
            ++open;
        used += sizes[size_t(i)];
    }
    // Each open column gets at least 360 twips. For example, on a page of 9638 with columns fixed
    // 2000, 50 % (4819) and two open, share is (9638 - 6819) / 2 = 1409, and the edges are 2000,
    // 6819, 8228 and 9637.
    const int share = open ? qMax(360, (page - used) / open) : 0;
    std::vector<int> edges;
    // Edges start at the table's left margin, the same indent tableRow() writes as \trleft.
    int edge = twips(format.leftMargin());
    for (int size : sizes) {
        edge += size > 0 ? size : share;
        edges.push_back(edge);
    }
    return edges;
}

QByteArray Writer::header(const QByteArray &settings) const
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        // The family class lets readers without the font choose one of the same kind.
        rtf.append("{\\f" + QByteArray::number(i) + familyClass(m_fontHints.at(i)) + "\\fcharset0 ");
        QString name = m_fonts.at(i);
        // A ';' inside a name would end the entry early, so it is removed.
        name.remove(u';');
        // A temporary Writer is used only for text() escaping; its body is taken as the escaped
        // name.
        Writer escaper(m_document);
        escaper.text(name);
        rtf.append(escaper.m_body);
        rtf.append(";}");
    }
    // The empty first entry is the reader's automatic colour, which is why colorIndex() numbers
    // from 1.
    rtf.append("}\n{\\colortbl;");
    for (const QColor &color : m_colors) {
        rtf.append("\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) + "\\blue"
                   + QByteArray::number(color.blue()) + ";");
    }
    rtf.append("}\n");
    rtf.append(listTables());
    rtf.append(settings);
    return rtf;
}

// Writes one paragraph's properties, always starting from \pard so each paragraph states all of
// its own.
void Writer::paragraph(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    m_body.append("\\pard");
    // The level goes with every paragraph: some readers keep the level of
    // a nested table's paragraphs for the cell text after it.
    if (m_tableLevel > 0) {
        m_body.append("\\intbl");
        number("\\itap", m_tableLevel);
    }
    const Qt::Alignment alignment = format.alignment();
    if (alignment & Qt::AlignHCenter)
        m_body.append("\\qc");
    else if (alignment & Qt::AlignJustify)
        m_body.append("\\qj");
    else if (alignment & Qt::AlignRight
             || ((alignment & Qt::AlignTrailing) && !(alignment & Qt::AlignAbsolute)
                 && block.textDirection() == Qt::LeftToRight))
        m_body.append("\\qr");
    else
        m_body.append("\\ql");
    // The left indent is the margin plus the indent level times the document's indent width.
    double left = format.leftMargin() + format.indent() * m_document->indentWidth();
    double first = format.textIndent();
    // List items hang their label in the list's indent.
    if (const QTextList *list = block.textList()) {
        // For example, with indentWidth 40, list indent 1, no margin and no text indent, left is
        // 40 and first is -24, giving \li600\fi-360.
        left += list->format().indent() * m_document->indentWidth();
        if (first == 0)
            first = -qMin(left, ListLabelWidth);
    }
    // Values that round to zero twips are left out.
    if (twips(left))
        number("\\li", twips(left));
    if (const int right = twips(format.rightMargin()))
        number("\\ri", right);
    if (twips(first))
        number("\\fi", twips(first));
    if (const int before = twips(format.topMargin()))
        number("\\sb", before);
    if (const int after = twips(format.bottomMargin()))
        number("\\sa", after);
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // The line height is a percentage and \sl counts in 1/240 of a line, so 100 gives \sl240
        // (single) and 150 gives \sl360; with no positive height only \slmult1 is written.
        if (format.lineHeight() > 0)
            number("\\sl", int(std::lround(format.lineHeight() * 2.4)));
        m_body.append("\\slmult1");
        break;
    case QTextBlockFormat::MinimumHeight:
        number("\\sl", twips(format.lineHeight()));
        m_body.append("\\slmult0");
        break;
    case QTextBlockFormat::FixedHeight:
        // A negative \sl asks for exactly this height rather than at least it.
        number("\\sl", -twips(format.lineHeight()));
        m_body.append("\\slmult0");
        break;
    default:
        break;
    }
    // Each \tx adds the first-line start to the tab's position; for example, left 40 and first -24
    // put a tab at 100 pixels at 116 pixels, which is 1740 twips.
    const double lineStart = left + first;
    for (const QTextOption::Tab &tab : format.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            m_body.append("\\tqr");
        else if (tab.type == QTextOption::CenterTab)
            m_body.append("\\tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            m_body.append("\\tqdec");
        number("\\tx", twips(lineStart + tab.position));
    }
    // The space ends the last control word so that the text can follow.
    m_body.append(' ');
}

// Lists are numbered from 1 in the order first met; a list already known keeps its number.
int Writer::listNumber(const QTextList *list)
{
    const auto found = std::find(m_lists.cbegin(), m_lists.cend(), list);
    if (found != m_lists.cend())
        return int(found - m_lists.cbegin()) + 1;
    m_lists.push_back(list);
    return int(m_lists.size());
}

// Each list goes into the list table as a list of one level, which its
// items name by their \\ls number.
QByteArray Writer::listTables() const
{
    // With no lists, neither the list table nor the override table is written.
    if (m_lists.empty())
        return {};
    QByteArray rtf("{\\*\\listtable");
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const QTextListFormat format = m_lists[i]->format();
        const QByteArray id = QByteArray::number(int(i) + 1);
        int kind = 0;
        QString text;
        // Bullet styles use level format 23 with the bullet character as their text.
        switch (format.style()) {
        case QTextListFormat::ListDisc:
            kind = 23;
            text = QStringLiteral("\u2022");
            break;
        case QTextListFormat::ListCircle:
            kind = 23;
            text = QStringLiteral("\u25E6");
            break;
        case QTextListFormat::ListSquare:
            kind = 23;
            text = QStringLiteral("\u25AA");
            break;
        default:
            // Decimal and any other unlisted style use format 0.
            kind = format.style() == QTextListFormat::ListUpperRoman   ? 1
                   : format.style() == QTextListFormat::ListLowerRoman ? 2
                   : format.style() == QTextListFormat::ListUpperAlpha ? 3
                   : format.style() == QTextListFormat::ListLowerAlpha ? 4
                                                                        : 0;
            // The level text is the prefix, a zero character for the number, then the suffix,
            // which defaults to "." when the format sets none.
            text = format.numberPrefix() + QChar(0)
                   + (format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral("."));
            break;
        }
        const QByteArray kindWords = "\\levelnfc" + QByteArray::number(kind) + "\\levelnfcn" + QByteArray::number(kind);
        rtf.append("\n{\\list\\listtemplateid" + id + "\\listsimple{\\listlevel" + kindWords
                   + "\\leveljc0\\levelstartat1\\levelfollow0{\\leveltext\\'"
                   + QByteArray::number(qMin(int(text.size()), 255), 16).rightJustified(2, '0'));
        Writer escaper(m_document);
        for (const QChar c : text) {
            // The zero character is written as \'00, since text() would drop it as a control
            // character.
            if (c.unicode() == 0)
                escaper.m_body.append("\\'00");
            else
                escaper.text(QStringView(&c, 1));
        }
        rtf.append(escaper.m_body);
        // Bullets have no number to place, so their \levelnumbers is empty.
        rtf.append(";}{\\levelnumbers" + QByteArray(kind == 23 ? "" : "\\'01") + ";}\\fi-360\\li720}\\listid" + id + "}");
    }
    // Each list gets one override, so \ls N always names the list with \listid N.
    rtf.append("}\n{\\*\\listoverridetable");
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(int(i) + 1);
        rtf.append("{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}");
    }
    rtf.append("}\n");
    return rtf;
}

// The item names its list (see listTables()), and carries its label as
// text for readers that do not number paragraphs themselves.
void Writer::listLabel(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    // listNumber() registers the list here, which is what puts it into listTables() when the
    // header is built.
    number("\\ls", listNumber(list));
    m_body.append("\\ilvl0{\\pntext\\f0 ");
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
        text(u"\u2022");
        break;
    case QTextListFormat::ListCircle:
        text(u"\u25E6");
        break;
    case QTextListFormat::ListSquare:
        text(u"\u25AA");
        break;
    default:
        // Numbered labels come from the list's own item text for this block.
        text(list->itemText(block));
        break;
    }
    m_body.append("\\tab}");
}

// Keeper and image fragments write one object for each character in [from, to), since each such
// character stands for one object.
void Writer::fragment(const QTextFragment &piece, int from, int to)
{
    const QTextCharFormat format = piece.charFormat();
    if (RtfKeptParts::isKeeper(format)) {
        for (int i = from; i < to; ++i)
            keeper(format);
        return;
    }
    if (format.isImageFormat()) {
        for (int i = from; i < to; ++i)
            picture(format.toImageFormat());
        return;
    }
    // A link wraps the fragment in a HYPERLINK field whose result is the text.
    const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
    if (link) {
        m_body.append("{\\field{\\*\\fldinst HYPERLINK \"");
        // Quotes in the address become %22 so that they cannot end the quoted argument.
        text(QString(format.anchorHref()).replace(u'"', QStringLiteral("%22")));
        m_body.append("\"}{\\fldrslt ");
    }
    m_body.append('{');
    // Documents reuse a few formats for many fragments.
    const auto cached = m_formatMarkup.constFind(piece.charFormatIndex());
    if (cached != m_formatMarkup.constEnd()) {
        m_body.append(*cached);
    } else {
        const qsizetype markupStart = m_body.size();
        characterFormat(format);
        m_formatMarkup.insert(piece.charFormatIndex(), m_body.mid(markupStart));
    }
    // The space ends the format's last control word before the text.
    m_body.append(' ');
    text(QStringView(piece.text()).mid(from - piece.position(), to - from));
    m_body.append('}');
    if (link)
        m_body.append("}}");
}

// What a keeper holds goes back as it came, in the keeper's own format.
void Writer::keeper(const QTextCharFormat &format)
{
    // The keeper's own format wraps its kept RTF, which is renumbered into this file's fonts and
    // colours.
    m_body.append('{');
    characterFormat(format);
    m_body.append(' ');
    m_body.append(kept(format.property(RtfKeptParts::KeeperRtf).toByteArray(), format));
    m_body.append('}');
}

void Writer::characterFormat(const QTextCharFormat &format)
{
    number("\\f", fontIndex(format));
    double points = m_defaultPoints;
    // The format's point size wins, then its pixel size at 0.75 points per pixel, then the
    // document default.
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        points = format.fontPointSize();
    else if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    // \fs counts half-points and is held to 1..3276; for example, 10.5 points gives \fs21.
    number("\\fs", qBound(1, int(std::lround(points * 2)), 3276));
    // Any weight above Medium counts as bold.
    if (format.fontWeight() > QFont::Medium)
        m_body.append("\\b");
    if (format.fontItalic())
        m_body.append("\\i");
    if (format.fontUnderline())
        m_body.append("\\ul");
    if (format.fontStrikeOut())
        m_body.append("\\strike");
    if (format.fontCapitalization() == QFont::AllUppercase)
        m_body.append("\\caps");
    else if (format.fontCapitalization() == QFont::SmallCaps)
        m_body.append("\\scaps");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body.append("\\super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body.append("\\sub");
    // Colours are written only when the format sets them itself, so text otherwise takes the
    // reader's default.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        number("\\cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        number("\\highlight", colorIndex(format.background().color()));
}

// ASCII goes as it is; everything else as \uN with its windows-1252 byte,
// or "?", for readers that do not know \u.
void Writer::text(QStringView text)
{
    // Runs of plain characters are copied straight into the buffer in one resize rather than
    // appended one by one.
    const auto plain = [](char16_t c) { return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (plain(c)) {
            qsizetype end = i + 1;
            while (end < text.size() && plain(text[end].unicode()))
                ++end;
            const qsizetype at = m_body.size();
            m_body.resize(at + (end - i));
            char *out = m_body.data() + at;
            for (; i < end; ++i)
                *out++ = char(text[i].unicode());
            // If the run reached the end of the text, nothing is left to escape.
            if (i == text.size())
                break;
            c = text[i].unicode();
        }
        switch (c) {
        case u'\\':
            m_body.append("\\\\");
            continue;
        case u'{':
            m_body.append("\\{");
            continue;
        case u'}':
            m_body.append("\\}");
            continue;
        case u'\t':
            m_body.append("\\tab ");
            continue;
        case 0x2028:
            m_body.append("\\line ");
            continue;
        case 0x00A0:
            m_body.append("\\~");
            continue;
        case 0x00AD:
            m_body.append("\\-");
            continue;
        case 0x2011:
            m_body.append("\\_");
            continue;
        case 0xFFFC:
            continue;
        default:
            break;
        }
        // Control characters other than tab are dropped.
        if (c < 0x20)
            continue;
        // Only DEL (0x7F) gets here, since the loop above takes every other character below 0x80.
        if (c < 0x80) {
            m_body.append(char(c));
            continue;
        }
        number("\\u", c > 32767 ? int(c) - 65536 : int(c));
        char ansi;
        if (TextEncoding::toWindows1252(c, &ansi)) {
            static const char hex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(ansi);
            m_body.append("\\'");
            m_body.append(hex[byte >> 4]);
            m_body.append(hex[byte & 15]);
        } else {
            m_body.append('?');
        }
    }
}

// A document resource is read as an image, pixmap or encoded bytes; when none gives an image, the
// name is loaded as a local file path or as it stands.
QImage Writer::image(const QString &name) const
{
    const QVariant resource = m_document->resource(QTextDocument::ImageResource, QUrl(name));
    QImage result;
    switch (resource.typeId()) {
    case QMetaType::QImage:
        result = resource.value<QImage>();
        break;
    case QMetaType::QPixmap:
        result = resource.value<QPixmap>().toImage();
        break;
    case QMetaType::QByteArray:
        result = QImage::fromData(resource.toByteArray());
        break;
    default:
        break;
    }
    if (result.isNull()) {
        const QUrl url(name);
        result = QImage(url.isLocalFile() ? url.toLocalFile() : name);
    }
    return result;
}

void Writer::picture(const QTextImageFormat &format)
{
    // A picture that RtfMetafile::from recognises is written as a metafile, without rendering it.
    if (const std::optional<RtfMetafile> metafile = RtfMetafile::from(format)) {
        metafilePicture(*metafile);
        return;
    }
    const QImage picture = image(format.name());
    // Pictures that cannot be found or encoded as PNG are left out without a trace.
    if (picture.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return;

    double width = format.width() > 0 ? format.width() : picture.width();
    double height = format.height() > 0 ? format.height() : picture.height();
    // With only one side given, the other keeps the image's aspect ratio; for example, a 200x100
    // image with width 50 gets height 25.
    if (format.width() > 0 && format.height() <= 0 && picture.width() > 0)
        height = picture.height() * width / picture.width();
    else if (format.height() > 0 && format.width() <= 0 && picture.height() > 0)
        width = picture.width() * height / picture.height();

    m_body.append("{\\pict\\pngblip");
    // \picw and \pich give the image's own size in pixels, while the goals give its shown size in
    // twips.
    number("\\picw", picture.width());
    number("\\pich", picture.height());
    number("\\picwgoal", twips(width));
    number("\\pichgoal", twips(height));
    hexLines(png);
    m_body.append('}');
}

// The metafile goes back as it came, so that other word processors get
// their vector picture rather than our drawing of it.
void Writer::metafilePicture(const RtfMetafile &metafile)
{
    if (metafile.kind == RtfMetafile::Kind::Emf) {
        m_body.append("{\\pict\\emfblip");
    } else {
        m_body.append("{\\pict\\wmetafile");
        // The mapping mode is appended straight onto \wmetafile as its number.
        if (metafile.mappingMode > 0)
            m_body.append(QByteArray::number(metafile.mappingMode));
    }
    if (metafile.scaleX != 100)
        number("\\picscalex", metafile.scaleX);
    if (metafile.scaleY != 100)
        number("\\picscaley", metafile.scaleY);
    number("\\picw", metafile.width);
    number("\\pich", metafile.height);
    // Goal sizes are written only when both are positive.
    if (metafile.goalWidth > 0 && metafile.goalHeight > 0) {
        number("\\picwgoal", metafile.goalWidth);
        number("\\pichgoal", metafile.goalHeight);
    }
    hexLines(metafile.data);
    m_body.append('}');
}

// A newline comes first, then lines of HexLineLength hex characters; the last line may be shorter.
void Writer::hexLines(const QByteArray &bytes)
{
    m_body.append('\n');
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += HexLineLength) {
        m_body.append(hex.constData() + i, qMin<qsizetype>(HexLineLength, hex.size() - i));
        m_body.append('\n');
    }
}

int Writer::fontIndex(const QTextCharFormat &format)
{
    // The first of the format's font families is used, else its FontFamily; with neither, the text
    // uses font 0.
    QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty())
        family = format.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        return 0;
    return familyIndex(family,
                       format.hasProperty(QTextFormat::FontStyleHint) ? format.fontStyleHint() : QFont::AnyStyle);
}

// The first style hint given for a family is the one the font table keeps.
int Writer::familyIndex(const QString &family, QFont::StyleHint hint)
{
    const auto found = m_fontIndex.constFind(family);
    if (found != m_fontIndex.constEnd())
        return *found;
    m_fonts.append(family);
    m_fontHints.append(hint);
    m_fontIndex.insert(family, int(m_fonts.size() - 1));
    return int(m_fonts.size() - 1);
}

int Writer::colorIndex(const QColor &color)
{
    // Alpha is dropped, so colours that differ only in transparency share one entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto found = m_colorIndex.constFind(rgb);
    if (found != m_colorIndex.constEnd())
        return *found;
    m_colors.append(QColor(rgb));
    m_colorIndex.insert(rgb, int(m_colors.size()));
    return int(m_colors.size());
}

} // namespace

// The range runs up to the final paragraph separator, so the whole document is written.
QByteArray RtfWriter::write(const QTextDocument *document)
{
    return write(document, 0, document->characterCount() - 1);
}

QByteArray RtfWriter::write(const QTextDocument *document, int start, int end)
{
    Writer writer(document);
    return writer.write(start, end);
}

// Holds the Writer and the next top-level item of the root frame between writeNext() calls.
struct RtfStepWriter::State
{
    explicit State(const QTextDocument *document)
        : writer(document)
        , next(document->isEmpty() ? document->rootFrame()->end() : document->rootFrame()->begin())
    {
        // The range is the whole document, so header() also writes the page and document settings.
        writer.setRange(0, document->characterCount() - 1);
    }

    Writer writer;
    QTextFrame::iterator next;
};

RtfStepWriter::RtfStepWriter(const QTextDocument *document)
    : m_document(document)
    , m_state(std::make_unique<State>(document))
{
}

RtfStepWriter::~RtfStepWriter() = default;

// Each call writes one block or frame of the root frame and returns false once every item has been
// written.
bool RtfStepWriter::writeNext()
{
    if (atEnd())
        return false;
    m_state->writer.flowItem(m_state->next);
    ++m_state->next;
    return true;
}

bool RtfStepWriter::atEnd() const
{
    return m_state->next.atEnd();
}

// The character position of the next item: a frame's first position, a block's position, or
// characterCount() at the end.
int RtfStepWriter::position() const
{
    if (atEnd())
        return m_document->characterCount();
    if (const QTextFrame *frame = m_state->next.currentFrame())
        return frame->firstPosition();
    return m_state->next.currentBlock().position();
}

QByteArray RtfStepWriter::takeBody()
{
    return m_state->writer.takeBody();
}

// Fonts, colours and lists met by later items are missing from a header taken before all items are
// written.
QByteArray RtfStepWriter::header()
{
    return m_state->writer.header();
}
