#include "rtf/RtfParser.h"

#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace RtfParsing {

namespace {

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

// The properties of one side of a cell's border.
struct Side
{
    QTextFormat::Property width;
    QTextFormat::Property style;
    QTextFormat::Property brush;
};
constexpr Side LeftSide{QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
                        QTextFormat::TableCellLeftBorderBrush};
constexpr Side RightSide{QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
                         QTextFormat::TableCellRightBorderBrush};
constexpr Side TopSide{QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
                       QTextFormat::TableCellTopBorderBrush};
constexpr Side BottomSide{QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
                          QTextFormat::TableCellBottomBorderBrush};

qreal borderWidth(const QTextTableCell &cell, const Side &side)
{
    const QTextCharFormat format = cell.format();
    if (format.intProperty(side.style) == QTextFrameFormat::BorderStyle_None)
        return 0;
    return format.doubleProperty(side.width);
}

void dropBorder(QTextTableCell cell, const Side &side)
{
    QTextCharFormat format = cell.format();
    format.clearProperty(side.width);
    format.clearProperty(side.style);
    format.clearProperty(side.brush);
    cell.setFormat(format);
}

// Where a cell's edge meets the cells before it (left or above), the edge
// keeps one border, the wider, as a word processor draws it: the cells
// before keep theirs unless the cell's own is wider. Where only some of
// them are as wide, the narrower ones give way.
void shareEdge(QTextTable *table, const QTextTableCell &cell, bool vertical)
{
    const Side &own = vertical ? LeftSide : TopSide;
    const Side &theirs = vertical ? RightSide : BottomSide;
    const qreal width = borderWidth(cell, own);
    if (width <= 0)
        return;
    const int first = vertical ? cell.row() : cell.column();
    const int last = first + (vertical ? cell.rowSpan() : cell.columnSpan());
    std::vector<QTextTableCell> before;
    bool covered = true;
    for (int along = first; along < last; ++along) {
        const QTextTableCell other =
            vertical ? table->cellAt(along, cell.column() - 1) : table->cellAt(cell.row() - 1, along);
        if (before.empty() || !(before.back() == other))
            before.push_back(other);
        covered = covered && borderWidth(other, theirs) >= width;
    }
    if (covered) {
        dropBorder(cell, own);
        return;
    }
    for (const QTextTableCell &other : before) {
        const int start = vertical ? other.row() : other.column();
        const int end = start + (vertical ? other.rowSpan() : other.columnSpan());
        const qreal theirWidth = borderWidth(other, theirs);
        if (start >= first && end <= last && theirWidth > 0 && theirWidth <= width)
            dropBorder(other, theirs);
    }
}

// Qt lays out a table whose cells' borders collapse in time that grows
// faster than its cells. Its cells keep their own borders instead, and
// each edge between two cells has the border of one of them.
void shareBorders(QTextTable *table)
{
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            if (column > 0)
                shareEdge(table, cell, true);
            if (row > 0)
                shareEdge(table, cell, false);
        }
    }
}

} // namespace

RowDefinition &Parser::rowDefinition()
{
    const int level = state().nestedRowDefinition ? qBound(2, state().para.tableLevel, MaxTableDepth) : 1;
    return m_rowDefinitions[level];
}

RowDefinition *Parser::definedRow()
{
    return state().dest == Dest::Text ? &rowDefinition() : nullptr;
}

CellDefinition *Parser::definedCell()
{
    RowDefinition *row = definedRow();
    return row ? &row->next : nullptr;
}

// The side of a cell's border that \brdr words describe: none after a
// paragraph's or a row's border word.
Border *Parser::definedBorder()
{
    RowDefinition *row = definedRow();
    return row && row->border >= 0 ? &row->next.borders[size_t(row->border)] : nullptr;
}

void Parser::defineCell(int right)
{
    RowDefinition *row = definedRow();
    if (!row)
        return;
    row->next.right = twips(right);
    if (row->cells.size() < MaxTableColumns)
        row->cells.push_back(row->next);
    row->next = CellDefinition();
    row->border = -1;
}

void Parser::chooseCellBorder(int side)
{
    RowDefinition *row = definedRow();
    if (!row)
        return;
    row->border = side;
    if (side >= 0)
        row->next.borders[size_t(side)] = Border();
}

int Parser::nestedLevel()
{
    return qBound(2, para().tableLevel, MaxTableDepth);
}

// A paragraph break that nothing followed before a table starts or a cell
// ends: the paragraph it ended is the last one before the table or cell.
void Parser::settlePendingParagraph()
{
    if (!m_parPending)
        return;
    m_parPending = false;
    setParagraphFormat(blockFormat(m_pendingPara));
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
    const std::vector<int> edges = columnEdges(m_rowDefinitions[size_t(level)]);
    QTextTableFormat format;
    format.setBorder(0);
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
// \cellx values do not. A cell that ends where the one before it ends has
// no width: some writers mark a merge that way. It keeps that edge.
std::vector<int> Parser::cellEdges(const RowDefinition &definition) const
{
    std::vector<int> edges;
    int previous = definition.left;
    for (const CellDefinition &cell : definition.cells) {
        if (!edges.empty() && cell.right == previous)
            edges.push_back(previous);
        else
            edges.push_back(previous = cell.right > previous ? cell.right : previous + 720);
    }
    return edges;
}

// The row's column edges: its cells' edges, each once.
std::vector<int> Parser::columnEdges(const RowDefinition &definition) const
{
    std::vector<int> edges = cellEdges(definition);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

bool Parser::zeroWidth(const RowDefinition &definition, int cell)
{
    return cell > 0 && cell < int(definition.cells.size())
           && definition.cells[size_t(cell)].right == definition.cells[size_t(cell - 1)].right;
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
    open.plannedEdges = edges;
    if (edges.empty())
        return;
    if (open.edges.empty() && open.usedRows == 0
        && int(columnEdges(m_rowDefinitions[size_t(open.level)]).size()) == open.table->columns())
        open.edges = columnEdges(m_rowDefinitions[size_t(open.level)]);
    if (int(open.edges.size()) != open.table->columns())
        return; // rows came without definitions: cells follow one another
    for (int edge : edges)
        splitColumns(open, edge);
    open.cellStarts.push_back(0);
    for (int edge : edges) {
        const int end = int(std::lower_bound(open.edges.begin(), open.edges.end(), edge) - open.edges.begin()) + 1;
        // A cell without width starts and ends where the next one starts.
        if (end < open.cellStarts.back() || end > open.table->columns())
            break;
        open.cellStarts.push_back(end);
    }
}

// Some writers put a row's definition after its cells, and nested rows
// always have theirs there: the cells were placed by the definition
// before, or one after another, and the one in force where the row ends
// is the row's own. Only a table with defined columns can take it.
bool Parser::definedLate(const OpenTable &open, const RowDefinition &definition) const
{
    if (definition.cells.empty() || cellEdges(definition) == open.plannedEdges)
        return false;
    return open.usedRows == 1 || int(open.edges.size()) == open.table->columns() - open.appendedColumns;
}

// Moves the row's cells to the columns its definition gives them.
void Parser::replanRow(OpenTable &open)
{
    const std::vector<CellContent> contents = takeCells(open, open.cell + (open.inCell ? 1 : 0));
    // Columns the cells added are empty in the rows before.
    if (open.appendedColumns > 0) {
        const int columns = open.table->columns() - open.appendedColumns;
        open.table->removeColumns(columns, open.appendedColumns);
        open.mergeTop.resize(size_t(columns), -1);
        open.appendedColumns = 0;
    }
    if (open.usedRows == 1)
        reshapeTable(open);
    planRow(open);
    splitRow(open);
    putCells(open, contents);
    // The keeper's position may have moved with its cell.
    m_lastKeeper = -1;
}

std::vector<CellContent> Parser::takeCells(OpenTable &open, int cells)
{
    std::vector<CellContent> contents(size_t(qMax(0, cells)));
    int previous = -1;
    for (int i = 0; i < cells; ++i) {
        // Cells beyond the last column went on in it, and a cell without
        // width shares its column with the next: the first takes the text.
        const int column = qMin(columnOf(open, i), open.table->columns() - 1);
        if (column == previous)
            continue;
        previous = column;
        const QTextTableCell cell = open.table->cellAt(open.row, column);
        QTextCursor range = cell.firstCursorPosition();
        CellContent &content = contents[size_t(i)];
        content.taken = true;
        content.blockFormat = range.blockFormat();
        content.blockCharFormat = range.blockCharFormat();
        range.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        content.fragment = range.selection();
        range.removeSelectedText();
        range.setBlockFormat(QTextBlockFormat());
    }
    return contents;
}

void Parser::putCells(OpenTable &open, const std::vector<CellContent> &contents)
{
    for (size_t i = 0; i < contents.size(); ++i) {
        if (!contents[i].taken)
            continue;
        int column = columnOf(open, int(i));
        while (column >= open.table->columns() && open.table->columns() < MaxTableColumns)
            appendColumn(open);
        column = qMin(column, open.table->columns() - 1);
        const QTextTableCell cell = open.table->cellAt(open.row, column);
        QTextCursor at = cell.lastCursorPosition();
        if (at.position() != cell.firstCursorPosition().position()) {
            at.insertBlock(contents[i].blockFormat, contents[i].blockCharFormat);
        } else {
            at.setBlockFormat(contents[i].blockFormat);
            at.setBlockCharFormat(contents[i].blockCharFormat);
        }
        at.insertFragment(contents[i].fragment);
    }
}

// Undoes the merges that splitting columns made in the current row.
void Parser::splitRow(OpenTable &open)
{
    for (int column = 0; column < open.table->columns(); ++column) {
        const QTextTableCell cell = open.table->cellAt(open.row, column);
        if (cell.row() == open.row && cell.column() == column && cell.columnSpan() > 1)
            open.table->splitCell(open.row, column, 1, 1);
    }
}

// A table of one row, its cells taken out, gets the columns of the row's
// definition.
void Parser::reshapeTable(OpenTable &open)
{
    const std::vector<int> edges = columnEdges(m_rowDefinitions[size_t(open.level)]);
    const int columns = qBound(1, int(edges.size()), MaxTableColumns);
    if (open.table->columns() > columns)
        open.table->removeColumns(columns, open.table->columns() - columns);
    else if (open.table->columns() < columns)
        open.table->appendColumns(columns - open.table->columns());
    open.edges = edges;
    open.mergeTop.assign(size_t(columns), -1);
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
    // Qt removes each row's cells in time that grows with the whole table,
    // so the batches stay small enough that few rows are left over.
    if (open.usedRows == open.table->rows())
        open.table->appendRows(qBound(1, open.usedRows, 256));
    open.row = open.usedRows++;
    open.cell = 0;
    open.appendedColumns = 0;
    open.rowOpen = true;
    open.inCell = false;
    enterCell(open);
}

void Parser::enterCell(OpenTable &open)
{
    settlePendingParagraph();
    int column = columnOf(open, open.cell);
    while (column >= open.table->columns() && open.table->columns() < MaxTableColumns)
        appendColumn(open);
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

void Parser::appendColumn(OpenTable &open)
{
    open.table->appendColumns(1);
    open.mergeTop.push_back(-1);
    ++open.appendedColumns;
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
    shareBorders(open.table);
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
    setParagraphFormat(blockFormat(state().para));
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
    if (definedLate(open, definition))
        replanRow(open);
    const int cells = qMax(open.cell + (open.inCell ? 1 : 0), int(definition.cells.size()));
    while (open.table->columns() < qMin(MaxTableColumns, columnOf(open, cells - 1) + 1))
        appendColumn(open);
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
    for (int i = 0; i < defined && columnOf(open, i) < columns; ++i) {
        if (!zeroWidth(definition, i))
            table->cellAt(row, columnOf(open, i)).setFormat(cellFormat(definition.cells[size_t(i)], definition));
    }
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

} // namespace RtfParsing
