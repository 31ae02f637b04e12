/*
 * Tests how RTF tables are read into a QTextDocument and written back out. RTF snippets, fixture
 * files and HTML are loaded, and each table is reduced to a compact string (its grid, text, spans,
 * column widths or cell borders), which is compared with an expected string or with a second
 * reading. Helpers in the anonymous namespace build these strings. The tst_RtfTables slots pair
 * each QtTest data function with its test. The last tests start LibreOffice or AbiWord when they
 * are installed, convert the saved RTF to HTML or flat ODF, and compare that program's view of the
 * tables with this reader's view.
 */
#include "rtf/RtfReader.h"
#include "rtf/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Declared ahead because describeCell and describeTable call each other: a table's cells may hold
// tables, and those are described inline, to any depth.
QString describeTable(QTextTable *table);

// A cell as its paragraphs' text joined by "/", empty ones left out (word
// processors add some around nested tables), with nested tables inline
// and the span when the cell covers more than one row or column.
QString describeCell(const QTextTableCell &cell)
{
    // One entry per non-empty paragraph or nested table, in the order the cell holds them.
    QStringList parts;
    // The iterator gives either a child frame or a block. A table frame is described recursively.
    // A block counts only when the iterator is not on a frame. A frame that is not a table adds
    // nothing.
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (QTextTable *inner = qobject_cast<QTextTable *>(it.currentFrame()))
            parts.append(describeTable(inner));
        else if (!it.currentFrame() && !it.currentBlock().text().trimmed().isEmpty())
            parts.append(it.currentBlock().text().trimmed());
    }
    // For example, a cell with paragraphs "A" and "A2" becomes "A/A2", and a nested table sits
    // between its neighbours, as in "{2x2 N1|N2 ; N3|N4}/Tail".
    QString text = parts.join(u'/');
    // The span is added only when it is larger than one, so "Wide<1x2>" means one row and two
    // columns. A plain cell shows its text alone.
    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
        text += QStringLiteral("<%1x%2>").arg(cell.rowSpan()).arg(cell.columnSpan());
    return text;
}

QString describeTable(QTextTable *table)
{
    // Describes the table as "{rows x columns row ; row ...}", with cells in a row separated by
    // "|".
    QStringList rows;
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            // cellAt returns the same spanning cell for every grid position it covers.
            const QTextTableCell cell = table->cellAt(row, column);
            // A cell is described only at its top-left position, so each cell appears once. A row
            // covered by a cell from above lists fewer entries: in "{3x2 Tall<2x1>|B ; D ; E|F}"
            // the middle row holds only D.
            if (cell.row() == row && cell.column() == column)
                cells.append(describeCell(cell));
        }
        // A row whose positions are all covered from above still adds an entry (an empty string),
        // so the " ; " separators stay one per grid row.
        rows.append(cells.join(u'|'));
    }
    return QStringLiteral("{%1x%2 %3}").arg(table->rows()).arg(table->columns()).arg(rows.join(QStringLiteral(" ; ")));
}

// The top-level tables of a document, in order.
QString describeTables(const QTextDocument &document)
{
    QStringList tables;
    // Only direct children of the root frame are collected. Nested tables appear inside their
    // outer table's description instead, and frames that are not tables are skipped.
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        if (QTextTable *table = qobject_cast<QTextTable *>(frame))
            tables.append(describeTable(table));
    }
    // Top-level tables are separated by a single space. An empty string means the document has no
    // table.
    return tables.join(u' ');
}

void read(const QByteArray &rtf, QTextDocument &document)
{
    // The cursor starts at the beginning of the empty document, so the insert lays out the whole
    // RTF from there.
    QTextCursor cursor(&document);
    // A failing QVERIFY in a helper returns only from read(). The failure is still recorded, but
    // the calling test goes on with whatever the document holds.
    QVERIFY(RtfReader::insert(rtf, cursor));
}

QByteArray fixture(const QString &name)
{
    // TARVELIN_TEST_DATA is joined to "/rtf/" as adjacent string literals, so it must be defined
    // as a literal at build time.
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/rtf/") + name);
    // An unreadable or missing file gives an empty array rather than an error. fixtures() checks
    // for this, while other callers simply read nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTextTableCellFormat firstCellFormat(const QTextDocument &document)
{
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    // Looks only at the first child frame of the root. If there is none, or it is not a table, the
    // default format is returned, and its isValid() is false.
    QTextTable *table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.first());
    return table ? table->cellAt(0, 0).format().toTableCellFormat() : QTextTableCellFormat();
}

// The widths of a table's columns in twips, as the reader gives them.
QString describeWidths(QTextTable *table)
{
    // Converts each column constraint back to twips: the reader's lengths are 1/15 of a twip
    // value, as tableFormat shows with 1500 twips becoming 100.
    QStringList widths;
    for (const QTextLength &width : table->format().columnWidthConstraints())
        widths.append(width.type() == QTextLength::FixedLength ? QString::number(qRound(width.rawValue() * 15))
                                                               : QStringLiteral("?"));
    return QStringLiteral("[%1]").arg(widths.join(u' '));
}

// The border widths of each cell in pixels, left, top, right and bottom,
// "-" where the cell has none.
QString describeBorders(QTextTable *table)
{
    // Gives the borders of each cell as four numbers (left, top, right, bottom), with cells
    // separated by " | " and rows by " ; ".
    QStringList rows;
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // Cells covered by a span are skipped, as in describeTable, so each cell's borders are
            // listed once.
            if (cell.row() != row || cell.column() != column)
                continue;
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            QStringList sides;
            // Each pair links a side's width property with its style property, in the order left,
            // top, right, bottom.
            for (const auto &[width, style] :
                 {std::pair{QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle},
                  std::pair{QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle},
                  std::pair{QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle},
                  std::pair{QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle}}) {
                // A side with no style property reads as 0, which is BorderStyle_None, so it shows
                // "-" just like an explicit none. Otherwise the width prints as stored: brdrw15
                // gives 1 and brdrw45 gives 3.
                sides.append(format.intProperty(style) == QTextFrameFormat::BorderStyle_None
                                 ? QStringLiteral("-")
                                 : QString::number(format.doubleProperty(width)));
            }
            cells.append(sides.join(u' '));
        }
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows.join(QStringLiteral(" ; "));
}

// Every table of a document, nested ones after the table they are in.
QList<QTextTable *> allTables(QTextFrame *frame)
{
    // Tables are collected depth first, a table before the tables inside it.
    QList<QTextTable *> tables;
    const QList<QTextFrame *> children = frame->childFrames();
    // Recurses into every child frame, tables included, because a nested table is a child frame of
    // the table whose cell holds it.
    for (QTextFrame *child : children) {
        if (QTextTable *table = qobject_cast<QTextTable *>(child))
            tables.append(table);
        tables.append(allTables(child));
    }
    return tables;
}

QString describeAllWidths(const QTextDocument &document)
{
    QStringList widths;
    // Covers nested tables too, so a document whose outer table holds one inner table gives two
    // bracketed lists, such as "[2880 5760] [1440 1440 1440]".
    const QList<QTextTable *> tables = allTables(document.rootFrame());
    for (QTextTable *table : tables)
        widths.append(describeWidths(table));
    return widths.join(u' ');
}

// How a table's cells cover its grid, and what share of the table's width
// each column has, to compare with what another program made of it.
struct TableShape
{
    // The spans of each cell, row by row, in describeShape's form; text is left out so shapes from
    // different programs can be compared.
    QString cells;
    // Each column's fraction of the summed column widths, so tables measured in different units
    // can still be compared.
    QList<double> shares;
    // Zero means unknown. shapes(const QTextDocument &) never sets it, and only the flat ODF
    // reader fills it, for outermost tables only.
    int width = 0; // of a top-level table whose width is given, in twips
};

QString describeShape(QTextTable *table)
{
    // Like describeTable without text: "1" for a single cell and "RxC" for a spanning one, each
    // cell listed once at its top-left position.
    QStringList rows;
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            cells.append(cell.rowSpan() > 1 || cell.columnSpan() > 1
                             ? QStringLiteral("%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan())
                             : QStringLiteral("1"));
        }
        rows.append(cells.join(u' '));
    }
    return rows.join(QStringLiteral(" ; "));
}

QList<double> sharesOf(const QList<double> &widths)
{
    // The shares are always computed against this total, so for widths 2000, 1250 and 1250 they
    // come to about 0.444, 0.278 and 0.278.
    double total = 0;
    for (double width : widths)
        total += width;
    QList<double> shares;
    for (double width : widths)
        shares.append(total > 0 ? width / total : 0);
    return shares;
}

QList<TableShape> shapes(const QTextDocument &document)
{
    QList<TableShape> found;
    const QList<QTextTable *> tables = allTables(document.rootFrame());
    // Takes every table, nested ones included, in the same order as allTables, which matches the
    // order in which flat ODF starts its tables.
    for (QTextTable *table : tables) {
        QList<double> widths;
        for (const QTextLength &width : table->format().columnWidthConstraints())
            widths.append(width.rawValue());
        // The width field is left at 0, so differences() never checks width against a document
        // read here.
        found.append(TableShape{describeShape(table), sharesOf(widths)});
    }
    return found;
}

// A length of flat ODF in twips: "1.5in", "2.54cm", "12pt" or a relative "21842*".
double odfLength(const QString &text)
{
    // Twips per unit. Examples: "1.5in" gives 2160, "2.54cm" gives 1440, "25.4mm" gives 1440 and
    // "12pt" gives 240.
    static const QList<std::pair<QString, double>> units = {{QStringLiteral("in"), 1440},
                                                            {QStringLiteral("cm"), 1440 / 2.54},
                                                            {QStringLiteral("mm"), 144 / 2.54},
                                                            {QStringLiteral("pt"), 20},
                                                            {QStringLiteral("*"), 1}};
    // Checks suffixes in list order. Each unit is compared as a whole suffix, so "cm" and "mm"
    // cannot be confused.
    for (const auto &[unit, twips] : units) {
        if (text.endsWith(unit))
            return text.chopped(unit.size()).toDouble() * twips;
    }
    return 0;
}

// The tables LibreOffice made of a document, from its flat ODF, in the
// order they start.
QList<TableShape> shapes(const QString &flatOdf)
{
    // Both maps go from style name to twips and are filled as style definitions stream by. A table
    // or column whose style was not seen before it gives 0 through value().
    QMap<QString, double> columnWidths;
    QMap<QString, double> tableWidths;
    QList<TableShape> found;
    // One entry per table that has started but not ended, innermost last, so rows, cells and
    // columns always go to the innermost table.
    struct Open
    {
        // The position in found reserved when the table started. It lets nested tables, which end
        // first, be stored without changing the order in which tables start.
        int index;
        QStringList rows;
        QList<double> widths;
    };
    QList<Open> open;
    // The name of the latest style:style element. The property elements that follow inside it are
    // stored under this name.
    QString style;
    QXmlStreamReader xml(flatOdf);
    while (!xml.atEnd()) {
        xml.readNext();
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement() && name == u"style:style") {
            // Only the name is kept; the properties arrive as later child elements and are matched
            // to it.
            style = attributes.value(QStringLiteral("style:name")).toString();
        } else if (xml.isStartElement() && name == u"style:table-column-properties") {
            const QString absolute = attributes.value(QStringLiteral("style:column-width")).toString();
            // An absolute column width is preferred; the relative width is used only when the
            // absolute one is absent.
            columnWidths[style] = odfLength(
                absolute.isEmpty() ? attributes.value(QStringLiteral("style:rel-column-width")).toString() : absolute);
        } else if (xml.isStartElement() && name == u"style:table-properties") {
            tableWidths[style] = odfLength(attributes.value(QStringLiteral("style:width")).toString());
        } else if (xml.isStartElement() && name == u"table:table") {
            // The slot is reserved when the table starts and filled when it ends, so found follows
            // start order even when tables nest.
            open.append(Open{int(found.size()), {}, {}});
            found.append(TableShape());
            // The size is checked after the append, so 1 means an outermost table; only those get
            // a width.
            if (open.size() == 1)
                found.last().width =
                    qRound(tableWidths.value(attributes.value(QStringLiteral("table:style-name")).toString()));
        } else if (xml.isEndElement() && name == u"table:table") {
            // Uses the stored index, because nested tables that started later have already
            // appended their own slots after this one.
            TableShape &shape = found[open.last().index];
            shape.cells = open.last().rows.join(QStringLiteral(" ; "));
            // Column widths become shares here, so a table given in relative widths is compared on
            // the same terms as one given in inches.
            shape.shares = sharesOf(open.last().widths);
            open.removeLast();
        } else if (xml.isStartElement() && name == u"table:table-column") {
            // A missing repeat count parses as 0, and qMax turns it into one column. Each repeated
            // column takes the same style width.
            const int repeated = qMax(1, attributes.value(QStringLiteral("table:number-columns-repeated")).toInt());
            for (int i = 0; i < repeated; ++i)
                open.last().widths.append(
                    columnWidths.value(attributes.value(QStringLiteral("table:style-name")).toString()));
        } else if (xml.isStartElement() && name == u"table:table-row") {
            // Each row starts as an empty string, which the cells that follow fill in
            // describeShape's form.
            open.last().rows.append(QString());
        } else if (xml.isStartElement() && name == u"table:table-cell") {
            // Missing span attributes parse as 0 and are raised to 1, so an ordinary cell gives
            // "1" and a cell spanning two columns gives "1x2".
            const int rows = qMax(1, attributes.value(QStringLiteral("table:number-rows-spanned")).toInt());
            const int columns = qMax(1, attributes.value(QStringLiteral("table:number-columns-spanned")).toInt());
            QString &row = open.last().rows.last();
            // Cells after the first in a row are separated by a single space.
            if (!row.isEmpty())
                row += u' ';
            row += rows > 1 || columns > 1 ? QStringLiteral("%1x%2").arg(rows).arg(columns) : QStringLiteral("1");
        }
    }
    return found;
}

// Shapes alike: the same cells, column shares within a percent, and
// top-level tables as wide where both widths are known.
QString differences(const QList<TableShape> &got, const QList<TableShape> &expected)
{
    // Reports only the first difference found, as text. An empty string means the two lists match.
    if (got.size() != expected.size())
        return QStringLiteral("%1 tables instead of %2").arg(got.size()).arg(expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (got[i].cells != expected[i].cells)
            return QStringLiteral("table %1: cells %2 instead of %3").arg(i).arg(got[i].cells, expected[i].cells);
        // Shares are compared column by column only when both tables have the same column count;
        // otherwise they are already unlike.
        bool alike = got[i].shares.size() == expected[i].shares.size();
        for (qsizetype c = 0; alike && c < got[i].shares.size(); ++c)
            alike = qAbs(got[i].shares[c] - expected[i].shares[c]) < 0.01;
        // The width check needs both widths known, so it applies only when both lists come from
        // flat ODF. Widths that differ by 15 twips or less, such as 9000 and 9012, count as equal.
        if (got[i].width > 0 && expected[i].width > 0 && qAbs(got[i].width - expected[i].width) > 15)
            return QStringLiteral("table %1: %2 twips wide instead of %3")
                .arg(i)
                .arg(got[i].width)
                .arg(expected[i].width);
        // The share result was computed before the width check but is reported after it, so a
        // width difference is reported first.
        if (!alike) {
            // Each share prints with three decimals, for example "0.444 0.278 0.278".
            const auto text = [](const QList<double> &shares) {
                QStringList parts;
                for (double share : shares)
                    parts.append(QString::number(share, 'f', 3));
                return parts.join(u' ');
            };
            return QStringLiteral("table %1: column shares %2 instead of %3")
                .arg(i)
                .arg(text(got[i].shares), text(expected[i].shares));
        }
    }
    return QString();
}

// An RTF colour table in which entry 0 is the default, entry 1 is red, entry 2 is blue and entry 3
// is white. cellFormat's \clcbpat and \brdrcf indexes refer to these entries.
const QByteArray Colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue255;}";

} // namespace

// Each test slot with a _data partner runs once per row that the data function adds, and fetches
// that row's columns with QFETCH.
class tst_RtfTables : public QObject
{
    Q_OBJECT

private slots:
    void structure_data();
    void structure();
    void keepsAllText_data();
    void keepsAllText();
    void cellFormat_data();
    void cellFormat();
    void tableFormat();
    void bordersBetweenCells_data();
    void bordersBetweenCells();
    void fixtures_data();
    void fixtures();
    void definitionsWhereWritersPutThem_data();
    void definitionsWhereWritersPutThem();
    void movedCellsKeepTheirFormat();
    void roundTrip_data();
    void roundTrip();
    void writesTablesOnlyWhenWhole();
    void otherProgramsReadSavedTables_data();
    void otherProgramsReadSavedTables();
    void libreOfficeReadsSavedTablesAsSent();
    void fuzzedTablesReadAndSave_data();
    void fuzzedTablesReadAndSave();
};

// Each row pairs a piece of RTF with the describeTables string it is expected to produce.
void tst_RtfTables::structure_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("tables");

    QTest::newRow("two rows") << QByteArray(
        "{\\rtf1 \\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row"
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl C\\cell D\\cell\\row\\pard After\\par}")
                              << "{2x2 A|B ; C|D}";
    QTest::newRow("paragraphs in a cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\par A2\\cell B\\cell\\row}")
        << "{1x2 A/A2|B}";
    // The repeated definition sits in its own group just before \row; the expected table is
    // unchanged, 1x2.
    QTest::newRow("definition repeated before row end")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell"
                      "{\\trowd\\cellx1000\\cellx2000\\row}}")
        << "{1x2 A|B}";
    // The grid takes the union of the column edges of all rows (1000, 2000, 3000). A second-row
    // cell ending at 2000 therefore covers two columns.
    QTest::newRow("wider cell spans columns of other rows")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
                      "\\trowd\\cellx2000\\cellx3000\\pard\\intbl Wide\\cell D\\cell\\row}")
        << "{2x3 A|B|C ; Wide<1x2>|D}";
    // The edges 2000 and 4000 in the first row and 1000 and 4000 in the second give three columns.
    // A spans 0 to 2000 (two columns) and D spans 1000 to 4000 (two columns).
    QTest::newRow("later row splits columns")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row"
                      "\\trowd\\cellx1000\\cellx4000\\pard\\intbl C\\cell D\\cell\\row}")
        << "{2x3 A<1x2>|B ; C|D<1x2>}";
    QTest::newRow("horizontal merge") << QByteArray(
        "{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\pard\\intbl AB\\cell\\cell C\\cell"
        "\\row\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl D\\cell E\\cell F\\cell\\row}")
                                      << "{2x3 AB<1x2>|C ; D|E|F}";
    // Two equal \cellx values give a cell with no width. The expected table keeps two columns, the
    // empty cell adds no column, and its text is absent.
    QTest::newRow("zero-width cell merges, no column of its own")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx2000\\cellx4000\\pard\\intbl A\\cell\\cell B\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl C\\cell D\\cell\\row}")
        << "{2x2 A|B ; C|D}";
    QTest::newRow("zero-width cell after a wide one")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
                      "\\trowd\\cellx2000\\cellx2000\\cellx3000\\pard\\intbl Wide\\cell\\cell D\\cell\\row}")
        << "{2x3 A|B|C ; Wide<1x2>|D}";
    // The \clvmgf cell starts a vertical merge and the \clvmrg cell below continues it, so Tall
    // covers two rows and the second row lists only D.
    QTest::newRow("vertical merge") << QByteArray(
        "{\\rtf1 \\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl Tall\\cell B\\cell\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\cell D\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl E\\cell F\\cell\\row}")
                                    << "{3x2 Tall<2x1>|B ; D ; E|F}";
    // Paragraphs at \itap2 that end in \nestcell make an inner table inside the outer cell. Each
    // inner row closes with \nestrow inside \nesttableprops, and \itap1 returns to the outer cell.
    QTest::newRow("nested table") << QByteArray(
        "{\\rtf1 \\trowd\\cellx3000\\cellx6000\\pard\\intbl Out\\cell"
        "\\pard\\intbl\\itap2 N1\\nestcell N2\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\itap2 N3\\nestcell N4\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\itap1 Tail\\cell{\\trowd\\cellx3000\\cellx6000\\row}\\pard End\\par}")
                                  << "{1x2 Out|{2x2 N1|N2 ; N3|N4}/Tail}";
    QTest::newRow("three levels") << QByteArray(
        "{\\rtf1 \\trowd\\cellx6000\\pard\\intbl\\itap3 Deep\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}"
        "\\pard\\intbl\\itap2\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}"
        "\\pard\\intbl\\cell\\row}")
                                  << "{1x1 {1x1 {1x1 Deep}}}";
    QTest::newRow("two tables") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard Between\\par"
                                              "\\trowd\\cellx1000\\cellx2000\\pard\\intbl B\\cell C\\cell\\row}")
                                << "{1x1 A} {1x2 B|C}";
    // Cell text comes before the \trowd that defines the row; the expected result is a 1x3 table
    // built from the late definition.
    QTest::newRow("row defined after its cells")
        << QByteArray("{\\rtf1 \\pard\\intbl A\\cell B\\cell C\\cell\\trowd\\cellx1000\\cellx2000\\cellx3000\\row}")
        << "{1x3 A|B|C}";
    // Each row's late definition sets its own spans against the union of edges (1000, 2000, 3000),
    // so Title covers three columns and Wide covers two.
    QTest::newRow("rows defined after their cells take spans from it")
        << QByteArray("{\\rtf1 \\pard\\intbl Title\\cell\\trowd\\cellx3000\\row"
                      "\\pard\\intbl A\\cell B\\cell C\\cell\\trowd\\cellx1000\\cellx2000\\cellx3000\\row"
                      "\\pard\\intbl Wide\\cell D\\cell\\trowd\\cellx2000\\cellx3000\\row}")
        << "{3x3 Title<1x3> ; A|B|C ; Wide<1x2>|D}";
    // The second row uses the first row's definition until a new \trowd appears before \row; the
    // expectation follows that later definition.
    QTest::newRow("definition at the row end replaces the one before")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
                      "\\pard\\intbl Wide\\cell D\\cell\\trowd\\cellx2000\\cellx3000\\row}")
        << "{2x3 A|B|C ; Wide<1x2>|D}";
    QTest::newRow("nested rows take spans from their properties")
        << QByteArray("{\\rtf1 \\trowd\\cellx6000\\pard\\intbl\\itap2 Wide\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl\\itap2 A\\nestcell B\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl\\itap2 C\\nestcell D\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\cellx500\\cellx2000\\nestrow}{\\nonesttables\\par}"
                      "\\pard\\intbl\\itap1\\cell\\row}")
        << "{1x1 {3x3 Wide<1x3> ; A<1x2>|B ; C|D<1x2>}}";
    // A second cell beyond the single \cellx is expected to get a column of its own.
    QTest::newRow("more cells than defined")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl A\\cell B\\cell\\row}") << "{1x2 A|B}";
    QTest::newRow("cells without intbl") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row}")
                                         << "{1x2 A|B}";
    // The document ends without \row, yet the open row is still expected to become a table.
    QTest::newRow("row without row end") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B}")
                                         << "{1x2 A|B}";
    // Row and cell ends with no table open are expected to make no table at all.
    QTest::newRow("row end alone") << QByteArray("{\\rtf1 Text\\row\\cell\\nestrow\\nestcell}") << "";
    // With no definitions, a row with fewer cells is expected to have its last cell stretched to
    // the table's three columns.
    QTest::newRow("shorter row without definition")
        << QByteArray("{\\rtf1 \\pard\\intbl A\\cell B\\cell C\\cell\\row\\pard\\intbl D\\cell E\\cell\\row}")
        << "{2x3 A|B|C ; D|E<1x2>}";
}

void tst_RtfTables::structure()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, tables);
    QTextDocument document;
    read(rtf, document);
    // Compares only top-level tables, with nested ones given inline, so one string checks
    // structure and text together.
    QCOMPARE(describeTables(document), tables);
}

// Malformed or unusual tables, where the test checks that no cell text is lost, not how the table
// is shaped.
void tst_RtfTables::keepsAllText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("text after unfinished nested row")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl\\itap2 Inner\\nestcell\\pard Outside\\par}")
        << QStringList{"Inner", "Outside"};
    // Nesting level 40 is expected not to drop the deep text, wherever the reader places it.
    QTest::newRow("nesting beyond the limit")
        << QByteArray("{\\rtf1 \\pard\\intbl\\itap40 Deep\\nestcell\\pard\\intbl\\itap1 Top\\cell\\row}")
        << QStringList{"Deep", "Top"};
    // 70 cells with text "x" before "Last", all in one row.
    QTest::newRow("more cells than any table has")
        << QByteArray("{\\rtf1 \\pard\\intbl " + QByteArray("x\\cell ").repeated(70) + "Last\\cell\\row}")
        << QStringList{"Last"};
    // Row and cell words inside a font table group must not start a table or hide the body's table
    // text.
    QTest::newRow("row end in the font table")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial\\row\\cell;}}\\pard\\intbl A\\cell\\row}") << QStringList{"A"};
    // Only "Body" is required; text inside the header group may be left out.
    QTest::newRow("cell borders in a header")
        << QByteArray("{\\rtf1{\\header \\trowd\\clbrdrt\\brdrs\\cellx100\\pard\\intbl H\\cell\\row}Body\\par}")
        << QStringList{"Body"};
}

void tst_RtfTables::keepsAllText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, words);
    QTextDocument document;
    read(rtf, document);
    const QString text = document.toPlainText();
    for (const QString &word : words)
        QVERIFY2(text.contains(word), qPrintable(word + " in " + text));
    // Every "x" cell must survive. For the 70-cell row both counts are 70; for the other rows
    // neither the text nor the RTF contains "x\cell", so both are 0.
    QCOMPARE(text.count(QStringLiteral("x")), rtf.count("x\\cell"));
}

void tst_RtfTables::cellFormat_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");

    // Cell background uses colour table entry 2, which is blue.
    QTest::newRow("background") << QByteArray("\\clcbpat2") << int(QTextFormat::BackgroundBrush)
                                << QVariant(QBrush(QColor(0, 0, 255)));
    // 25% black shading over white is expected as 255 × 0.75, about 191, in each channel.
    QTest::newRow("shading over white") << QByteArray("\\clshdng2500") << int(QTextFormat::BackgroundBrush)
                                        << QVariant(QBrush(QColor(191, 191, 191)));
    // 50% of the red pattern colour (entry 1) over the white background (entry 3) gives red 255
    // and 0.5 × 255 ≈ 128 for green and blue.
    QTest::newRow("shading in pattern colour")
        << QByteArray("\\clcbpat3\\clcfpat1\\clshdng5000") << int(QTextFormat::BackgroundBrush)
        << QVariant(QBrush(QColor(255, 128, 128)));
    // Border widths are twips divided by 15: 30 gives 2.0.
    QTest::newRow("top border width") << QByteArray("\\clbrdrt\\brdrs\\brdrw30") << int(QTextFormat::TableCellTopBorder)
                                      << QVariant(2.0);
    // A 1-twip border would divide to well under one, yet it is expected to be 1.0.
    QTest::newRow("hairline border") << QByteArray("\\clbrdrl\\brdrs\\brdrw1") << int(QTextFormat::TableCellLeftBorder)
                                     << QVariant(1.0);
    QTest::newRow("border colour") << QByteArray("\\clbrdrb\\brdrs\\brdrw15\\brdrcf1")
                                   << int(QTextFormat::TableCellBottomBorderBrush)
                                   << QVariant(QBrush(QColor(255, 0, 0)));
    QTest::newRow("double border") << QByteArray("\\clbrdrr\\brdrdb\\brdrw15")
                                   << int(QTextFormat::TableCellRightBorderStyle)
                                   << QVariant(int(QTextFrameFormat::BorderStyle_Double));
    // An explicit none is expected to set no width property, so property() returns an invalid
    // QVariant.
    QTest::newRow("no border") << QByteArray("\\clbrdrt\\brdrnone") << int(QTextFormat::TableCellTopBorder)
                               << QVariant();
    // Paragraph border words without the cl prefix inside the row definition must not set the
    // cell's border.
    QTest::newRow("paragraph border is not the cell's")
        << QByteArray("\\brdrt\\brdrs\\brdrw30") << int(QTextFormat::TableCellTopBorder) << QVariant();
    QTest::newRow("middle") << QByteArray("\\clvertalc") << int(QTextFormat::TextVerticalAlignment)
                            << QVariant(int(QTextCharFormat::AlignMiddle));
    QTest::newRow("bottom") << QByteArray("\\clvertalb") << int(QTextFormat::TextVerticalAlignment)
                            << QVariant(int(QTextCharFormat::AlignBottom));
    // The row gap becomes cell padding: 150 twips divided by 15 gives 10.
    QTest::newRow("gap as padding") << QByteArray("\\trgaph150") << int(QTextFormat::TableCellLeftPadding)
                                    << QVariant(10.0);
    // Explicit row padding takes precedence over the gap: 30 twips gives 2.
    QTest::newRow("row padding over gap")
        << QByteArray("\\trgaph150\\trpaddl30") << int(QTextFormat::TableCellLeftPadding) << QVariant(2.0);
    // A cell's own padding takes precedence over the row's: 45 twips gives 3.
    QTest::newRow("cell padding over row's")
        << QByteArray("\\trpaddr30\\clpadr45") << int(QTextFormat::TableCellRightPadding) << QVariant(3.0);
}

void tst_RtfTables::cellFormat()
{
    QFETCH(QByteArray, definition);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QTextDocument document;
    // The definition is placed before the first \cellx, so it describes cell A. Row-level words
    // such as \trgaph apply to the whole row.
    read("{\\rtf1 " + Colors + "\\trowd" + definition + "\\cellx1500\\cellx3000\\pard\\intbl A\\cell B\\cell\\row}",
         document);
    // Reads cell (0, 0) of the first table. isValid fails if the reader made no table at all.
    const QTextTableCellFormat format = firstCellFormat(document);
    QVERIFY(format.isValid());
    // An absent property gives an invalid QVariant, which equals the invalid value expected by the
    // "no border" rows.
    QCOMPARE(format.property(property), value);
}

void tst_RtfTables::tableFormat()
{
    QTextDocument document;
    // Rows 1, 2 and 4 carry \trhdr, but row 3 does not, so only the first two count as header
    // rows.
    read("{\\rtf1 \\trowd\\trqc\\trhdr\\cellx1500\\cellx4500\\pard\\intbl H1\\cell H2\\cell\\row"
         "\\trowd\\trqc\\trhdr\\cellx1500\\cellx4500\\pard\\intbl H3\\cell H4\\cell\\row"
         "\\trowd\\trqc\\cellx1500\\cellx4500\\pard\\intbl A\\cell B\\cell\\row"
         "\\trowd\\trqc\\trhdr\\cellx1500\\cellx4500\\pard\\intbl C\\cell D\\cell\\row}",
         document);
    QTextTable *table = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    const QTextTableFormat format = table->format();
    // The header count stops at the first row without \trhdr, which is why it is 2 and not 3.
    QCOMPARE(format.headerRowCount(), 2);
    QCOMPARE(format.alignment(), Qt::AlignHCenter);
    const QList<QTextLength> widths = format.columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // Column widths are twips divided by 15: 1500 gives 100, and 4500 − 1500 = 3000 gives 200.
    QCOMPARE(widths.at(0), QTextLength(QTextLength::FixedLength, 100));
    QCOMPARE(widths.at(1), QTextLength(QTextLength::FixedLength, 200));

    QTextDocument indented;
    read("{\\rtf1 \\trowd\\trleft720\\cellx1500\\pard\\intbl A\\cell\\row}", indented);
    table = qobject_cast<QTextTable *>(indented.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    // A 720-twip indent becomes a left margin of 720 / 15 = 48.
    QCOMPARE(table->format().leftMargin(), 48.0);
    // The first column starts at the indent, so its width is (1500 − 720) / 15 = 52.
    QCOMPARE(table->format().columnWidthConstraints().value(0), QTextLength(QTextLength::FixedLength, 52));
}

void tst_RtfTables::bordersBetweenCells_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("borders");

    // A full box of 15-twip single borders, placed before a \cellx so it applies to that cell.
    const QByteArray box = "\\clbrdrl\\brdrs\\brdrw15\\clbrdrt\\brdrs\\brdrw15"
                           "\\clbrdrr\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15";
    // Where two boxed cells meet, only the first keeps the edge: B loses its left, C its top, and
    // D both, because A and B already draw them.
    QTest::newRow("every cell boxed") << QByteArray("\\trowd" + box + "\\cellx1000" + box
                                                    + "\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
                                                      "\\trowd"
                                                    + box + "\\cellx1000" + box
                                                    + "\\cellx2000\\pard\\intbl C\\cell D\\cell\\row")
                                      << "1 1 1 1 | - 1 1 1 ; 1 - 1 1 | - - 1 1";
    // A's right (1) meets B's left (3); the wider one is kept, on B, and A's right is dropped.
    QTest::newRow("the wider border stays")
        << QByteArray("\\trowd\\clbrdrr\\brdrs\\brdrw15\\cellx1000\\clbrdrl\\brdrs\\brdrw45\\cellx2000"
                      "\\pard\\intbl A\\cell B\\cell\\row")
        << "- - - - | 3 - - -";
    // Title's bottom border spans both lower cells, so their equal top borders give way to it.
    QTest::newRow("a spanning cell's border covers the cells below")
        << QByteArray("\\trowd\\clbrdrb\\brdrs\\brdrw15\\cellx2000\\pard\\intbl Title\\cell\\row"
                      "\\trowd\\clbrdrt\\brdrs\\brdrw15\\cellx1000\\clbrdrt\\brdrs\\brdrw15\\cellx2000"
                      "\\pard\\intbl A\\cell B\\cell\\row")
        << "- - - 1 ; - - - - | - - - -";
    // Wide's top (2) is wider than A's and B's bottoms (1), so both of those are dropped.
    QTest::newRow("a wider border of a spanning cell below")
        << QByteArray("\\trowd\\clbrdrb\\brdrs\\brdrw15\\cellx1000\\clbrdrb\\brdrs\\brdrw15\\cellx2000"
                      "\\pard\\intbl A\\cell B\\cell\\row"
                      "\\trowd\\clbrdrt\\brdrs\\brdrw30\\cellx2000\\pard\\intbl Wide\\cell\\row")
        << "- - - - | - - - - ; - 2 - -";
    // B's bottom (3) is wider than Wide's top (2) and stays. A's bottom (1) is narrower and gives
    // way. Wide keeps its top for the part over A.
    QTest::newRow("only the narrower of the cells above give way")
        << QByteArray("\\trowd\\clbrdrb\\brdrs\\brdrw15\\cellx1000\\clbrdrb\\brdrs\\brdrw45\\cellx2000"
                      "\\pard\\intbl A\\cell B\\cell\\row"
                      "\\trowd\\clbrdrt\\brdrs\\brdrw30\\cellx2000\\pard\\intbl Wide\\cell\\row")
        << "- - - - | - - - 3 ; - 2 - -";
}

// Word processors draw one border where two cells meet, the wider; the
// reader gives that edge the border of one of the cells.
void tst_RtfTables::bordersBetweenCells()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, borders);
    QTextDocument document;
    read("{\\rtf1 " + rows + "}", document);
    QTextTable *table = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(describeBorders(table), borders);
    // Each edge is drawn once from the cell borders chosen above, so the table does not use Qt's
    // collapsed border mode.
    QVERIFY(!table->format().borderCollapse());
}

void tst_RtfTables::fixtures_data()
{
    // Each row names a file under the test data's rtf folder and gives the top-level tables
    // expected from it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tables");

    // Both made from tables-source.html: LibreOffice reads its own nested
    // table as a row of three cells, the first holding it.
    QTest::newRow("libreoffice")
        << "libreoffice-tables.rtf"
        << "{4x3 Producto|Precio|Cantidad ; Celda unida horizontal<1x2>|3 ; Unida vertical<2x1>|Pera|5 ; Uva|7} "
           "{2x3 Exterior A/{2x2 Interior 1|Interior 2 ; Interior 3|Interior 4}|| ; Exterior C|Exterior D<1x2>}";
    QTest::newRow("abiword")
        << "abiword-tables.rtf"
        << "{4x3 Producto|Precio|Cantidad ; Celda unida horizontal<1x2>|3 ; Unida vertical<2x1>|Pera|5 ; Uva|7} "
           "{2x2 Exterior A|{2x2 Interior 1|Interior 2 ; Interior 3|Interior 4} ; Exterior C|Exterior D}";
    QTest::newRow("libreoffice text document") << "libreoffice.rtf"
                                               << "{2x2 Celda A1|Celda B1 ; Celda A2|Celda B2}";
}

void tst_RtfTables::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, tables);
    const QByteArray rtf = fixture(file);
    // fixture() returns an empty array when the file is missing. Without this check the test would
    // compare an empty document and fail with a less clear message.
    QVERIFY(!rtf.isEmpty());
    QTextDocument document;
    read(rtf, document);
    QCOMPARE(describeTables(document), tables);
}

void tst_RtfTables::definitionsWhereWritersPutThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tables");
    // The widths of every table in twips, nested ones after their outer table, as
    // describeAllWidths gives them.
    QTest::addColumn<QString>("widths");

    // As LibreOffice reads them.
    QTest::newRow("row definitions after the cells")
        << "definition-after-cells.rtf"
        << "{5x3 Resumen del trimestre<1x3> ; Producto|Enero|Febrero ; Manzana|120|95 ; Pera|80|101 ; "
           "Total de los dos meses<1x2>|396}"
        << "[2000 1250 1250]";
    QTest::newRow("nested rows with spans")
        << "word-nested-spans.rtf"
        << "{1x2 Exterior izquierda|{3x3 Interior unida<1x3> ; Interior 1|Interior 2<1x2> ; "
           "Interior 3<1x2>|Interior 4}/Texto bajo la tabla interior}"
        << "[2880 5760] [1440 1440 1440]";
}

// Rows, cells, spans and column widths after opening the file, and again
// after saving and opening what was saved.
void tst_RtfTables::definitionsWhereWritersPutThem()
{
    QFETCH(QString, file);
    QFETCH(QString, tables);
    QFETCH(QString, widths);
    QTextDocument document;
    read(fixture(file), document);
    QCOMPARE(describeTables(document), tables);
    QCOMPARE(describeAllWidths(document), widths);

    QTextDocument again;
    // Saves the document and reads the saved RTF into a second document. Both the structure and
    // the twip widths must survive.
    read(RtfWriter::write(&document), again);
    QCOMPARE(describeTables(again), tables);
    QCOMPARE(describeAllWidths(again), widths);
}

// Cells that move to the columns a late definition gives them keep their
// paragraphs with their alignment and their characters' format.
void tst_RtfTables::movedCellsKeepTheirFormat()
{
    QTextDocument document;
    // The second row's cells come first (Wide, then a cell with a centred bold paragraph and a
    // right-aligned one). Its definition arrives just before \row and places Wide over two
    // columns.
    read("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
         "\\pard\\intbl Wide\\cell\\pard\\intbl\\qc {\\b Bold}\\par\\pard\\intbl\\qr Right\\cell"
         "\\trowd\\cellx2000\\cellx3000\\row}",
         document);
    QCOMPARE(describeTables(document), QStringLiteral("{2x3 A|B|C ; Wide<1x2>|Bold/Right}"));
    QTextTable *table = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    // The moved cell lands in the third column, because Wide covers the first two.
    const QTextTableCell moved = table->cellAt(1, 2);
    QTextBlock bold = moved.firstCursorPosition().block();
    QCOMPARE(bold.text(), QStringLiteral("Bold"));
    QCOMPARE(bold.blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(bold.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    const QTextBlock right = bold.next();
    QCOMPARE(right.text(), QStringLiteral("Right"));
    // \qr is expected as absolute right alignment, so it stays on the right in right-to-left text.
    QCOMPARE(right.blockFormat().alignment(), Qt::AlignRight | Qt::AlignAbsolute);
    QCOMPARE(right.begin().fragment().charFormat().fontWeight(), int(QFont::Normal));
}

void tst_RtfTables::roundTrip_data()
{
    // Each row is HTML loaded with setHtml, so the expected tables come from Qt's own HTML import
    // rather than a fixed string.
    QTest::addColumn<QString>("html");

    QTest::newRow("simple") << "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td><td>D</td></tr></table>";
    QTest::newRow("column span")
        << "<table><tr><td colspan=2>AB</td><td>C</td></tr><tr><td>D</td><td>E</td><td>F</td></tr></table>";
    QTest::newRow("row span")
        << "<table><tr><td rowspan=2>A</td><td>B</td></tr><tr><td>C</td></tr><tr><td>D</td><td>E</td></tr></table>";
    QTest::newRow("block span") << "<table><tr><td rowspan=2 colspan=2>Big</td><td>1</td></tr><tr><td>2</td></tr>"
                                   "<tr><td>3</td><td>4</td><td>5</td></tr></table>";
    QTest::newRow("nested")
        << "<table><tr><td>Out</td><td><table><tr><td>In1</td><td>In2</td></tr></table>Tail</td></tr></table>";
    QTest::newRow("nested twice")
        << "<table><tr><td><table><tr><td><table><tr><td>Deep</td></tr></table></td><td>x</td></tr></table></td>"
           "</tr></table>";
    QTest::newRow("paragraphs in cells")
        << "<table><tr><td><p>One</p><p>Two</p></td><td>Three</td></tr></table><p>After</p>";
    // Braces and a backslash must be escaped by the writer, and the non-ASCII letters and the euro
    // sign must come back unchanged.
    QTest::newRow("special characters") << "<table><tr><td>{a\\b}</td><td>año €</td></tr></table>";
    QTest::newRow("two tables")
        << "<table><tr><td>A</td></tr></table><p>Between</p><table><tr><td>B</td><td>C</td></tr></table>";
}

void tst_RtfTables::roundTrip()
{
    QFETCH(QString, html);
    QTextDocument original;
    original.setHtml(html);
    const QString expected = describeTables(original);
    // Guards against HTML that Qt did not turn into a table, which would make the comparisons
    // trivially equal.
    QVERIFY(!expected.isEmpty());

    QTextDocument copy;
    read(RtfWriter::write(&original), copy);
    QCOMPARE(describeTables(copy), expected);
    // The plain text is compared with whitespace simplified, since line breaks between cells may
    // differ.
    QCOMPARE(copy.toPlainText().simplified(), original.toPlainText().simplified());

    // and once more: what was read is written the same way
    QTextDocument again;
    read(RtfWriter::write(&copy), again);
    // Compares bytes after the second write, so writing a document that was read back is stable
    // from then on.
    QCOMPARE(RtfWriter::write(&again), RtfWriter::write(&copy));
}

void tst_RtfTables::writesTablesOnlyWhenWhole()
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>Before</p><table><tr><td>A</td><td>B</td></tr></table><p>After</p>"));
    // The whole document is written, and its table becomes one RTF row with two "\cell " ends.
    const QByteArray whole = RtfWriter::write(&document);
    QVERIFY(whole.contains("\\row"));
    QCOMPARE(whole.count("\\cell "), 2);

    // A selection from inside the table: its cells' text as paragraphs.
    const int inA = document.toPlainText().indexOf(u'A');
    // Writes from A up to the last character. characterCount() − 1 leaves out the document's final
    // paragraph separator.
    const QByteArray part = RtfWriter::write(&document, inA, document.characterCount() - 1);
    QVERIFY(!part.contains("\\row"));
    QVERIFY(!part.contains("\\intbl"));
    QTextDocument copy;
    read(part, copy);
    // A selection that starts inside the table is written as paragraphs with no table words, so
    // each cell's text becomes its own line.
    QCOMPARE(copy.toPlainText(), QStringLiteral("A\nB\n\nAfter"));
}

void tst_RtfTables::otherProgramsReadSavedTables_data()
{
    // The program is looked up on the path by name and used to convert the saved RTF to HTML.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("file");
    QTest::newRow("libreoffice") << "soffice"
                                 << "abiword-tables.rtf";
    QTest::newRow("abiword") << "abiword"
                             << "abiword-tables.rtf";
    QTest::newRow("libreoffice, rows defined after their cells") << "soffice"
                                                                 << "definition-after-cells.rtf";
    QTest::newRow("libreoffice, nested rows with spans") << "soffice"
                                                         << "word-nested-spans.rtf";
}

// What the saved file looks like to other word processors: their own HTML
// export of it, read back, has the same tables, cells and text. Skipped
// where the program is not installed (neither is a build dependency).
void tst_RtfTables::otherProgramsReadSavedTables()
{
    QFETCH(QString, program);
    QFETCH(QString, file);
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        QSKIP(qPrintable(program + " is not installed"));
    QTextDocument original;
    read(fixture(file), original);
    QTemporaryDir dir;
    QFile saved(dir.filePath(QStringLiteral("saved.rtf")));
    QVERIFY(saved.open(QIODevice::WriteOnly));
    // Only the writer's output is converted, not the fixture, so the check is about the saved
    // file.
    saved.write(RtfWriter::write(&original));
    saved.close();

    const QString html = dir.filePath(QStringLiteral("saved.html"));
    const QStringList arguments =
        program == QLatin1String("soffice")
            ? QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("html"),
                          QStringLiteral("--outdir"),
                          dir.path(),
                          saved.fileName()}
            : QStringList{QStringLiteral("--to=html"), QStringLiteral("-o"), html, saved.fileName()};
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    convert.start(executable, arguments);
    // Waits up to 150 seconds for the conversion.
    QVERIFY(convert.waitForFinished(150000));
    QFile output(html);
    // If the HTML was not produced, the converter's error output becomes the failure message.
    QVERIFY2(output.open(QIODevice::ReadOnly), qPrintable(convert.readAllStandardError()));
    QTextDocument asTheySeeIt;
    asTheySeeIt.setHtml(QString::fromUtf8(output.readAll()));
    // The other program's HTML, read through Qt, must describe the same tables and text as the
    // document that was saved.
    QCOMPARE(describeTables(asTheySeeIt), describeTables(original));
}

// LibreOffice reads the tables of what was saved as it reads those of the
// original: the same cells and spans, the same shares of the width, and
// top-level tables as wide. It also reads the cells and shares of the
// original as this reader does. Skipped where LibreOffice is not installed.
void tst_RtfTables::libreOfficeReadsSavedTablesAsSent()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    // Each fixture is converted twice, as sent and as saved by the writer.
    const QStringList files = {QStringLiteral("definition-after-cells.rtf"), QStringLiteral("word-nested-spans.rtf"),
                               QStringLiteral("abiword-tables.rtf")};
    QTemporaryDir dir;
    QStringList originals;
    QStringList saved;
    for (const QString &name : files) {
        originals.append(QStringLiteral(TARVELIN_TEST_DATA "/rtf/") + name);
        QTextDocument document;
        read(fixture(name), document);
        // Saved files go into a "saved" folder next to the temporary LibreOffice profile, so both
        // conversions share one profile.
        QDir(dir.path()).mkpath(QStringLiteral("saved"));
        QFile file(dir.filePath(QStringLiteral("saved/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RtfWriter::write(&document));
        saved.append(file.fileName());
    }
    // One LibreOffice run per folder converts all of its inputs to flat ODF, into "original" and
    // "saved" folders.
    for (const auto &[folder, inputs] :
         {std::pair{QStringLiteral("original"), originals}, std::pair{QStringLiteral("saved"), saved}}) {
        QProcess convert;
        convert.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://")
                                               + dir.filePath(QStringLiteral("profile")),
                                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                           QStringLiteral("fodt"), QStringLiteral("--outdir"), dir.filePath(folder)}
                                   + inputs);
        // The outcome is checked later, by opening the expected output files.
        QVERIFY(convert.waitForFinished(150000));
    }
    for (const QString &name : files) {
        // LibreOffice names each output after its input, with the last extension replaced by
        // ".fodt".
        const QString flat = QFileInfo(name).completeBaseName() + QStringLiteral(".fodt");
        QFile original(dir.filePath(QStringLiteral("original/") + flat));
        QFile again(dir.filePath(QStringLiteral("saved/") + flat));
        QVERIFY2(original.open(QIODevice::ReadOnly) && again.open(QIODevice::ReadOnly), qPrintable(name));
        const QString sent = QString::fromUtf8(original.readAll());
        const QString back = QString::fromUtf8(again.readAll());
        // A flat ODF with no tables would make every comparison trivially pass.
        QVERIFY(!shapes(sent).isEmpty());
        QTextDocument document;
        read(fixture(name), document);
        // This reader's cells and shares are compared with LibreOffice's reading of the original.
        // Widths are not checked, because shapes of a document leave them 0.
        const QString readHere = differences(shapes(document), shapes(sent));
        QVERIFY2(readHere.isEmpty(), qPrintable(name + QStringLiteral(": read here, ") + readHere));
        // Both sides come from flat ODF, so the outermost table widths are compared here too,
        // along with cells and shares.
        const QString readBack = differences(shapes(back), shapes(sent));
        QVERIFY2(readBack.isEmpty(), qPrintable(name + QStringLiteral(": saved, ") + readBack));
    }
}

void tst_RtfTables::fuzzedTablesReadAndSave_data()
{
    QTest::addColumn<QString>("path");
    // Every .rtf file in the fuzzed folder becomes one data row, sorted by name, with the file
    // name as the row title.
    const QDir folder(QStringLiteral(TARVELIN_TEST_DATA "/rtf/fuzzed"));
    for (const QString &name : folder.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

// Inputs the fuzzer once crashed with: rows whose merges cut through cells
// merged before, and vertical merges across rows with other column edges.
// Reading keeps the table whole, and saving writes it again.
void tst_RtfTables::fuzzedTablesReadAndSave()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    QTextCursor cursor(&document);
    // Unlike the read() helper, a failed QVERIFY here ends this test at once, before anything is
    // saved.
    QVERIFY(RtfReader::insert(file.readAll(), cursor));
    const QByteArray saved = RtfWriter::write(&document);
    // The saved bytes must be recognised as RTF before they are read back.
    QVERIFY(RtfReader::isRtf(saved));
    QTextDocument again;
    QTextCursor againCursor(&again);
    QVERIFY(RtfReader::insert(saved, againCursor));
    // Only emptiness is compared: a document with text must still have text after saving and
    // reading, without requiring the same text.
    QCOMPARE(again.toPlainText().simplified().isEmpty(), document.toPlainText().simplified().isEmpty());
}

// QTEST_MAIN supplies main() for this test. The moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(tst_RtfTables)
#include "tst_rtftables.moc"
