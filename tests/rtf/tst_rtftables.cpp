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
#include <QtTest>

namespace {

QString describeTable(QTextTable *table);

// A cell as its paragraphs' text joined by "/", empty ones left out (word
// processors add some around nested tables), with nested tables inline
// and the span when the cell covers more than one row or column.
QString describeCell(const QTextTableCell &cell)
{
    QStringList parts;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (QTextTable *inner = qobject_cast<QTextTable *>(it.currentFrame()))
            parts.append(describeTable(inner));
        else if (!it.currentFrame() && !it.currentBlock().text().trimmed().isEmpty())
            parts.append(it.currentBlock().text().trimmed());
    }
    QString text = parts.join(u'/');
    if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
        text += QStringLiteral("<%1x%2>").arg(cell.rowSpan()).arg(cell.columnSpan());
    return text;
}

QString describeTable(QTextTable *table)
{
    QStringList rows;
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() == row && cell.column() == column)
                cells.append(describeCell(cell));
        }
        rows.append(cells.join(u'|'));
    }
    return QStringLiteral("{%1x%2 %3}").arg(table->rows()).arg(table->columns()).arg(rows.join(QStringLiteral(" ; ")));
}

// The top-level tables of a document, in order.
QString describeTables(const QTextDocument &document)
{
    QStringList tables;
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        if (QTextTable *table = qobject_cast<QTextTable *>(frame))
            tables.append(describeTable(table));
    }
    return tables.join(u' ');
}

void read(const QByteArray &rtf, QTextDocument &document)
{
    QTextCursor cursor(&document);
    QVERIFY(RtfReader::insert(rtf, cursor));
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TARVELIN_TEST_DATA "/rtf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTextTableCellFormat firstCellFormat(const QTextDocument &document)
{
    const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
    QTextTable *table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.first());
    return table ? table->cellAt(0, 0).format().toTableCellFormat() : QTextTableCellFormat();
}

const QByteArray Colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue255;}";

} // namespace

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
    void fixtures_data();
    void fixtures();
    void roundTrip_data();
    void roundTrip();
    void writesTablesOnlyWhenWhole();
    void otherProgramsReadSavedTables_data();
    void otherProgramsReadSavedTables();
    void fuzzedTablesReadAndSave_data();
    void fuzzedTablesReadAndSave();
};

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
    QTest::newRow("definition repeated before row end")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell"
                      "{\\trowd\\cellx1000\\cellx2000\\row}}")
        << "{1x2 A|B}";
    QTest::newRow("wider cell spans columns of other rows")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
                      "\\trowd\\cellx2000\\cellx3000\\pard\\intbl Wide\\cell D\\cell\\row}")
        << "{2x3 A|B|C ; Wide<1x2>|D}";
    QTest::newRow("later row splits columns")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row"
                      "\\trowd\\cellx1000\\cellx4000\\pard\\intbl C\\cell D\\cell\\row}")
        << "{2x3 A<1x2>|B ; C|D<1x2>}";
    QTest::newRow("horizontal merge") << QByteArray(
        "{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\pard\\intbl AB\\cell\\cell C\\cell"
        "\\row\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl D\\cell E\\cell F\\cell\\row}")
                                      << "{2x3 AB<1x2>|C ; D|E|F}";
    QTest::newRow("zero-width cell merges, no column of its own")
        << QByteArray("{\\rtf1 \\trowd\\cellx2000\\cellx2000\\cellx4000\\pard\\intbl A\\cell\\cell B\\cell\\row"
                      "\\trowd\\cellx2000\\cellx4000\\pard\\intbl C\\cell D\\cell\\row}")
        << "{2x2 A|B ; C|D}";
    QTest::newRow("zero-width cell after a wide one")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell\\row"
                      "\\trowd\\cellx2000\\cellx2000\\cellx3000\\pard\\intbl Wide\\cell\\cell D\\cell\\row}")
        << "{2x3 A|B|C ; Wide<1x2>|D}";
    QTest::newRow("vertical merge") << QByteArray(
        "{\\rtf1 \\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl Tall\\cell B\\cell\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\cell D\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl E\\cell F\\cell\\row}")
                                    << "{3x2 Tall<2x1>|B ; D ; E|F}";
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
    QTest::newRow("row defined after its cells")
        << QByteArray("{\\rtf1 \\pard\\intbl A\\cell B\\cell C\\cell\\trowd\\cellx1000\\cellx2000\\cellx3000\\row}")
        << "{1x3 A|B|C}";
    QTest::newRow("more cells than defined")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl A\\cell B\\cell\\row}") << "{1x2 A|B}";
    QTest::newRow("cells without intbl") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row}")
                                         << "{1x2 A|B}";
    QTest::newRow("row without row end") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B}")
                                         << "{1x2 A|B}";
    QTest::newRow("row end alone") << QByteArray("{\\rtf1 Text\\row\\cell\\nestrow\\nestcell}") << "";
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
    QCOMPARE(describeTables(document), tables);
}

void tst_RtfTables::keepsAllText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("text after unfinished nested row")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl\\itap2 Inner\\nestcell\\pard Outside\\par}")
        << QStringList{"Inner", "Outside"};
    QTest::newRow("nesting beyond the limit")
        << QByteArray("{\\rtf1 \\pard\\intbl\\itap40 Deep\\nestcell\\pard\\intbl\\itap1 Top\\cell\\row}")
        << QStringList{"Deep", "Top"};
    QTest::newRow("more cells than any table has")
        << QByteArray("{\\rtf1 \\pard\\intbl " + QByteArray("x\\cell ").repeated(70) + "Last\\cell\\row}")
        << QStringList{"Last"};
    QTest::newRow("row end in the font table")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial\\row\\cell;}}\\pard\\intbl A\\cell\\row}") << QStringList{"A"};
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
    QCOMPARE(text.count(QStringLiteral("x")), rtf.count("x\\cell"));
}

void tst_RtfTables::cellFormat_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("background") << QByteArray("\\clcbpat2") << int(QTextFormat::BackgroundBrush)
                                << QVariant(QBrush(QColor(0, 0, 255)));
    QTest::newRow("shading over white") << QByteArray("\\clshdng2500") << int(QTextFormat::BackgroundBrush)
                                        << QVariant(QBrush(QColor(191, 191, 191)));
    QTest::newRow("shading in pattern colour")
        << QByteArray("\\clcbpat3\\clcfpat1\\clshdng5000") << int(QTextFormat::BackgroundBrush)
        << QVariant(QBrush(QColor(255, 128, 128)));
    QTest::newRow("top border width") << QByteArray("\\clbrdrt\\brdrs\\brdrw30") << int(QTextFormat::TableCellTopBorder)
                                      << QVariant(2.0);
    QTest::newRow("hairline border") << QByteArray("\\clbrdrl\\brdrs\\brdrw1") << int(QTextFormat::TableCellLeftBorder)
                                     << QVariant(1.0);
    QTest::newRow("border colour") << QByteArray("\\clbrdrb\\brdrs\\brdrw15\\brdrcf1")
                                   << int(QTextFormat::TableCellBottomBorderBrush)
                                   << QVariant(QBrush(QColor(255, 0, 0)));
    QTest::newRow("double border") << QByteArray("\\clbrdrr\\brdrdb\\brdrw15")
                                   << int(QTextFormat::TableCellRightBorderStyle)
                                   << QVariant(int(QTextFrameFormat::BorderStyle_Double));
    QTest::newRow("no border") << QByteArray("\\clbrdrt\\brdrnone") << int(QTextFormat::TableCellTopBorder)
                               << QVariant();
    QTest::newRow("paragraph border is not the cell's")
        << QByteArray("\\brdrt\\brdrs\\brdrw30") << int(QTextFormat::TableCellTopBorder) << QVariant();
    QTest::newRow("middle") << QByteArray("\\clvertalc") << int(QTextFormat::TextVerticalAlignment)
                            << QVariant(int(QTextCharFormat::AlignMiddle));
    QTest::newRow("bottom") << QByteArray("\\clvertalb") << int(QTextFormat::TextVerticalAlignment)
                            << QVariant(int(QTextCharFormat::AlignBottom));
    QTest::newRow("gap as padding") << QByteArray("\\trgaph150") << int(QTextFormat::TableCellLeftPadding)
                                    << QVariant(10.0);
    QTest::newRow("row padding over gap")
        << QByteArray("\\trgaph150\\trpaddl30") << int(QTextFormat::TableCellLeftPadding) << QVariant(2.0);
    QTest::newRow("cell padding over row's")
        << QByteArray("\\trpaddr30\\clpadr45") << int(QTextFormat::TableCellRightPadding) << QVariant(3.0);
}

void tst_RtfTables::cellFormat()
{
    QFETCH(QByteArray, definition);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QTextDocument document;
    read("{\\rtf1 " + Colors + "\\trowd" + definition + "\\cellx1500\\cellx3000\\pard\\intbl A\\cell B\\cell\\row}",
         document);
    const QTextTableCellFormat format = firstCellFormat(document);
    QVERIFY(format.isValid());
    QCOMPARE(format.property(property), value);
}

void tst_RtfTables::tableFormat()
{
    QTextDocument document;
    read("{\\rtf1 \\trowd\\trqc\\trhdr\\cellx1500\\cellx4500\\pard\\intbl H1\\cell H2\\cell\\row"
         "\\trowd\\trqc\\trhdr\\cellx1500\\cellx4500\\pard\\intbl H3\\cell H4\\cell\\row"
         "\\trowd\\trqc\\cellx1500\\cellx4500\\pard\\intbl A\\cell B\\cell\\row"
         "\\trowd\\trqc\\trhdr\\cellx1500\\cellx4500\\pard\\intbl C\\cell D\\cell\\row}",
         document);
    QTextTable *table = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    const QTextTableFormat format = table->format();
    QCOMPARE(format.headerRowCount(), 2);
    QCOMPARE(format.alignment(), Qt::AlignHCenter);
    const QList<QTextLength> widths = format.columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths.at(0), QTextLength(QTextLength::FixedLength, 100));
    QCOMPARE(widths.at(1), QTextLength(QTextLength::FixedLength, 200));

    QTextDocument indented;
    read("{\\rtf1 \\trowd\\trleft720\\cellx1500\\pard\\intbl A\\cell\\row}", indented);
    table = qobject_cast<QTextTable *>(indented.rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(table->format().leftMargin(), 48.0);
    QCOMPARE(table->format().columnWidthConstraints().value(0), QTextLength(QTextLength::FixedLength, 52));
}

void tst_RtfTables::fixtures_data()
{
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
    QVERIFY(!rtf.isEmpty());
    QTextDocument document;
    read(rtf, document);
    QCOMPARE(describeTables(document), tables);
}

void tst_RtfTables::roundTrip_data()
{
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
    QVERIFY(!expected.isEmpty());

    QTextDocument copy;
    read(RtfWriter::write(&original), copy);
    QCOMPARE(describeTables(copy), expected);
    QCOMPARE(copy.toPlainText().simplified(), original.toPlainText().simplified());

    // and once more: what was read is written the same way
    QTextDocument again;
    read(RtfWriter::write(&copy), again);
    QCOMPARE(RtfWriter::write(&again), RtfWriter::write(&copy));
}

void tst_RtfTables::writesTablesOnlyWhenWhole()
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>Before</p><table><tr><td>A</td><td>B</td></tr></table><p>After</p>"));
    const QByteArray whole = RtfWriter::write(&document);
    QVERIFY(whole.contains("\\row"));
    QCOMPARE(whole.count("\\cell "), 2);

    // A selection from inside the table: its cells' text as paragraphs.
    const int inA = document.toPlainText().indexOf(u'A');
    const QByteArray part = RtfWriter::write(&document, inA, document.characterCount() - 1);
    QVERIFY(!part.contains("\\row"));
    QVERIFY(!part.contains("\\intbl"));
    QTextDocument copy;
    read(part, copy);
    QCOMPARE(copy.toPlainText(), QStringLiteral("A\nB\n\nAfter"));
}

void tst_RtfTables::otherProgramsReadSavedTables_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("libreoffice") << "soffice";
    QTest::newRow("abiword") << "abiword";
}

// What the saved file looks like to other word processors: their own HTML
// export of it, read back, has the same tables, cells and text. Skipped
// where the program is not installed (neither is a build dependency).
void tst_RtfTables::otherProgramsReadSavedTables()
{
    QFETCH(QString, program);
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        QSKIP(qPrintable(program + " is not installed"));
    QTextDocument original;
    read(fixture(QStringLiteral("abiword-tables.rtf")), original);
    QTemporaryDir dir;
    QFile saved(dir.filePath(QStringLiteral("saved.rtf")));
    QVERIFY(saved.open(QIODevice::WriteOnly));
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
    QVERIFY(convert.waitForFinished(150000));
    QFile output(html);
    QVERIFY2(output.open(QIODevice::ReadOnly), qPrintable(convert.readAllStandardError()));
    QTextDocument asTheySeeIt;
    asTheySeeIt.setHtml(QString::fromUtf8(output.readAll()));
    QCOMPARE(describeTables(asTheySeeIt), describeTables(original));
}

void tst_RtfTables::fuzzedTablesReadAndSave_data()
{
    QTest::addColumn<QString>("path");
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
    QVERIFY(RtfReader::insert(file.readAll(), cursor));
    const QByteArray saved = RtfWriter::write(&document);
    QVERIFY(RtfReader::isRtf(saved));
    QTextDocument again;
    QTextCursor againCursor(&again);
    QVERIFY(RtfReader::insert(saved, againCursor));
    QCOMPARE(again.toPlainText().simplified().isEmpty(), document.toPlainText().simplified().isEmpty());
}

QTEST_MAIN(tst_RtfTables)
#include "tst_rtftables.moc"
