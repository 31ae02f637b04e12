// Loads and saves generated RTF documents through the rich-text control, and
// does the same with Qt's own HTML import and export of each document, so
// the two can be compared: about 10 MB of text with mixed formatting, and
// about 5 MB of tables (rows of five cells with borders and shading).
// With --rows it times instead how loading grows with the rows of one long
// table (see TableRows.h and its baseline, tables_bare).
#include "TableRows.h"
#include "platform/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

namespace {

// Generation stops at the first paragraph or row that reaches this many bytes, so each document
// comes out slightly above its target.
constexpr qsizetype TargetSize = 10 * 1024 * 1024;
constexpr qsizetype TableTargetSize = 5 * 1024 * 1024;
// Each timing is the best of this many runs, taken by TableRows::bestSeconds.
constexpr int Rounds = 3;

QByteArray generateRtf()
{
    // A fixed seed makes every run produce the same bytes, so timings from separate runs compare
    // the same document.
    QRandomGenerator random(20261212);
    const char *words[] = {"casa",      "documento",  "rojo",        "texto",    "ventana",   "formato",
                           "l\\'ednea", "acci\\'f3n", "espa\\'f1ol", "\\u8364?", "\\u20013?", "navegador"};
    const char *styles[] = {"",          "\\b ",  "\\i ",    "\\ul ",         "\\b\\i ",     "\\cf1 ",
                            "\\cf2\\b ", "\\f1 ", "\\fs32 ", "\\highlight3 ", "\\f2\\fs18 ", "\\strike "};
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                   "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fmodern\\fcharset0 Courier New;}}\n"
                   "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\n");
    // Leaves room for the last paragraph's overshoot and the closing brace beyond the target size.
    rtf.reserve(TargetSize + 4096);
    const char *alignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    while (rtf.size() < TargetSize) {
        rtf.append("\\pard");
        rtf.append(alignments[random.bounded(4)]);
        rtf.append(" ");
        // Between 3 and 10 formatting groups per paragraph, each of 1 to 12 words, since
        // bounded(n) gives 0 to n-1.
        const int runs = 3 + random.bounded(8);
        for (int r = 0; r < runs; ++r) {
            rtf.append("{");
            rtf.append(styles[random.bounded(int(std::size(styles)))]);
            const int count = 1 + random.bounded(12);
            for (int w = 0; w < count; ++w) {
                rtf.append(words[random.bounded(int(std::size(words)))]);
                rtf.append(' ');
            }
            rtf.append("}");
        }
        rtf.append("\\par\n");
    }
    rtf.append("}");
    return rtf;
}

// Tables of a few hundred rows each, as reports and price lists have them,
// with a paragraph between tables.
QByteArray generateTablesRtf()
{
    QRandomGenerator random(20261213);
    const char *words[] = {"casa", "precio", "rojo", "total", "ventana", "art\\'edculo", "acci\\'f3n", "\\u8364?"};
    // Two of the five entries are empty, so about two cells in five carry no shading.
    const char *shades[] = {"", "\\clcbpat2", "\\clcbpat3", "\\clshdng2000", ""};
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                   "{\\colortbl;\\red0\\green0\\blue0;\\red220\\green230\\blue255;\\red255\\green255\\blue200;}\n");
    rtf.reserve(TableTargetSize + 4096);
    int row = 0;
    while (rtf.size() < TableTargetSize) {
        // A short paragraph before rows 0, 400, 800 and so on splits the output into tables of 400
        // rows.
        if (row % 400 == 0)
            rtf.append("\\pard Tabla\\par\n");
        rtf.append("\\trowd\\trgaph108");
        for (int cell = 0; cell < 5; ++cell) {
            rtf.append("\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrl\\brdrs\\brdrw10\\brdrcf1"
                       "\\clbrdrb\\brdrs\\brdrw10\\brdrcf1\\clbrdrr\\brdrs\\brdrw10\\brdrcf1");
            rtf.append(shades[random.bounded(int(std::size(shades)))]);
            // Right edges at 1800, 3600 and so on up to 9000 twips give five columns of equal
            // width.
            rtf.append("\\cellx" + QByteArray::number((cell + 1) * 1800));
        }
        rtf.append("\n\\pard\\intbl ");
        for (int cell = 0; cell < 5; ++cell) {
            const int count = 1 + random.bounded(4);
            for (int w = 0; w < count; ++w) {
                rtf.append(words[random.bounded(int(std::size(words)))]);
                rtf.append(' ');
            }
            rtf.append(QByteArray::number(random.bounded(10000)));
            rtf.append("\\cell ");
        }
        rtf.append("\\row\n");
        ++row;
    }
    // Resets to a normal paragraph after the last row, then closes the group opened in the header.
    rtf.append("\\pard\\par}");
    return rtf;
}

double megabytes(qsizetype bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Loads and saves rtf through the control, then its HTML through Qt, and
// prints the figures; false when the file cannot be written.
bool compare(const char *title, const QByteArray &rtf, const QTemporaryDir &dir)
{
    // Both names are reused for each document, so the tables run overwrites the files of the text
    // run.
    const QString input = dir.filePath(QStringLiteral("input.rtf"));
    const QString output = dir.filePath(QStringLiteral("output.rtf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return false;
    file.close();

    RichTextBox box;
    const double rtfLoad = TableRows::bestSeconds(Rounds, [&] { box.loadFile(input); });
    // Counted after the rounds of loading; every round loads the same file, so this is the count
    // of a single load.
    const int characters = box.document()->characterCount();
    const double rtfSave = TableRows::bestSeconds(Rounds, [&] { box.saveFile(output); });
    // The save rates use the saved size rather than the input size, since the control's output can
    // differ in length from the generated input.
    const qsizetype savedSize = QFile(output).size();

    QString html;
    // The HTML is exported from the document the control loaded from RTF, so both formats describe
    // the same content.
    const double htmlExport = TableRows::bestSeconds(Rounds, [&] { html = box.document()->toHtml(); });
    const qsizetype htmlSize = html.toUtf8().size();
    RichTextBox htmlBox;
    const double htmlImport = TableRows::bestSeconds(Rounds, [&] { htmlBox.setHtml(html); });
    // Unequal counts mean the HTML round trip lost or added text, which would make the comparison
    // uneven; the run only warns and goes on.
    if (htmlBox.document()->characterCount() != characters)
        std::printf("warning: HTML copy has %d characters, RTF %d\n", htmlBox.document()->characterCount(), characters);

    std::printf("== %s\n", title);
    std::printf("document: %d characters, RTF %.1f MB, saved RTF %.1f MB, HTML %.1f MB\n", characters,
                megabytes(rtf.size()), megabytes(savedSize), megabytes(htmlSize));
    std::printf("RTF load  %.3f s  %.1f MB/s\n", rtfLoad, megabytes(rtf.size()) / rtfLoad);
    std::printf("HTML load %.3f s  %.1f MB/s (setHtml)\n", htmlImport, megabytes(htmlSize) / htmlImport);
    std::printf("RTF save  %.3f s  %.1f MB/s\n", rtfSave, megabytes(savedSize) / rtfSave);
    std::printf("HTML save %.3f s  %.1f MB/s (toHtml)\n", htmlExport, megabytes(htmlSize) / htmlExport);
    // These are time ratios, so a value above 1 means the RTF path was faster on the same
    // document.
    std::printf("same document: load %.2fx faster than setHtml, save %.2fx faster than toHtml\n", htmlImport / rtfLoad,
                htmlExport / rtfSave);
    // Throughput ratios differ from the time ratios because the RTF and the HTML of one document
    // have different sizes.
    std::printf("by MB/s: load %.2fx, save %.2fx\n",
                (megabytes(rtf.size()) / rtfLoad) / (megabytes(htmlSize) / htmlImport),
                (megabytes(savedSize) / rtfSave) / (megabytes(htmlSize) / htmlExport));
    return true;
}

// ASCII passes through unchanged. Any other UTF-16 unit becomes an RTF u control word of its
// decimal code followed by a question mark as fallback, so 241 gives u241 and then ?.
QByteArray rtfText(const QString &text)
{
    QByteArray rtf;
    for (const QChar c : text) {
        if (c.unicode() < 128)
            rtf.append(char(c.unicode()));
        else
            rtf.append("\\u" + QByteArray::number(c.unicode()) + '?');
    }
    return rtf;
}

// The cells of TableRows as one table, each cell boxed as word processors
// write them, or their text as paragraphs.
QByteArray tableRowsRtf(const QList<QStringList> &cells, bool asTable)
{
    // Only a font table is written, since the cells here are shaded by percentage and use no
    // colours.
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n");
    for (int row = 0; row < cells.size(); ++row) {
        // In a table every row first declares its cells with borders and widths before the text.
        // As paragraphs, the same words come with none of this.
        if (asTable) {
            rtf.append("\\trowd\\trgaph108");
            for (int cell = 0; cell < TableRows::Columns; ++cell) {
                rtf.append("\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15"
                           "\\clbrdrb\\brdrs\\brdrw15\\clbrdrr\\brdrs\\brdrw15");
                // Shading is written only for cells where TableRows::shading is nonzero.
                if (const int shade = TableRows::shading(row, cell))
                    rtf.append("\\clshdng" + QByteArray::number(shade));
                rtf.append("\\cellx" + QByteArray::number((cell + 1) * TableRows::ColumnTwips));
            }
            rtf.append("\n\\pard\\intbl ");
        }
        for (const QString &text : cells.at(row))
            rtf.append((asTable ? "" : "\\pard ") + rtfText(text) + (asTable ? "\\cell " : "\\par\n"));
        if (asTable)
            rtf.append("\\row\n");
    }
    rtf.append("\\pard\\par}");
    return rtf;
}

// Seconds to load rtf into a control on the screen until it is laid out,
// best of three; negative when the file cannot be written.
double loadSeconds(const QByteArray &rtf, const QTemporaryDir &dir)
{
    // Every call uses one file name, so each call replaces the previous file.
    const QString input = dir.filePath(QStringLiteral("rows.rtf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return -1;
    file.close();
    RichTextBox box;
    box.resize(1000, 700);
    box.show();
    // The control is shown and its pending events run before timing, so no round pays for first
    // showing the window.
    QCoreApplication::processEvents();
    return TableRows::bestSeconds(Rounds, [&] {
        box.loadFile(input);
        // Asking the layout for the document size makes it lay out the whole document inside the
        // timed round, and processing events lets the screen update too.
        box.document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
    });
}

bool timeRows(const QTemporaryDir &dir)
{
    // The second size is four times the first, so a time ratio near 4 means load time grows in
    // proportion to the rows, and one far above 4 means it grows faster.
    const int sizes[2] = {2000, 8000};
    double table[2];
    double paragraphs[2];
    for (int i = 0; i < 2; ++i) {
        const QList<QStringList> cells = TableRows::cells(sizes[i]);
        table[i] = loadSeconds(tableRowsRtf(cells, true), dir);
        paragraphs[i] = loadSeconds(tableRowsRtf(cells, false), dir);
        if (table[i] < 0 || paragraphs[i] < 0)
            return false;
        std::printf("%d rows of %d cells: table %.3f s, the same text as paragraphs %.3f s\n", sizes[i],
                    TableRows::Columns, table[i], paragraphs[i]);
    }
    std::printf("8,000 rows take %.2fx the time of 2,000 (paragraphs %.2fx)\n", table[1] / table[0],
                paragraphs[1] / paragraphs[0]);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir dir;
    // --rows replaces the comparison entirely; --tables skips the text document and runs only the
    // tables.
    if (application.arguments().contains(QStringLiteral("--rows")))
        return timeRows(dir) ? 0 : 1;
    const bool tablesOnly = application.arguments().contains(QStringLiteral("--tables"));
    if (!tablesOnly && !compare("text", generateRtf(), dir))
        return 1;
    return compare("tables", generateTablesRtf(), dir) ? 0 : 1;
}
