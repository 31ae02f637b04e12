// The baseline for loading long tables: a bare QTextEdit on the screen that
// gets the same table built straight through QTextCursor, in one edit block
// as a file is loaded, with the same borders, shading and widths the RTF
// reader gives it, and lays it out. It reads no RTF and pays nothing of
// ours. Prints the seconds for 2,000 and 8,000 rows and their ratio.
#include "TableRows.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

#include <cstdio>

namespace {

QTextTableCellFormat cellFormat(int row, int cell)
{
    QTextTableCellFormat format;
    format.setLeftPadding(7.2);
    format.setRightPadding(7.2);
    // One border per edge between cells, as the reader leaves them.
    const QBrush black(Qt::black);
    format.setRightBorder(1);
    format.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setRightBorderBrush(black);
    format.setBottomBorder(1);
    format.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBottomBorderBrush(black);
    if (cell == 0) {
        format.setLeftBorder(1);
        format.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setLeftBorderBrush(black);
    }
    if (row == 0) {
        format.setTopBorder(1);
        format.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setTopBorderBrush(black);
    }
    if (const int shade = TableRows::shading(row, cell)) {
        const int level = 255 - 255 * shade / 10000;
        format.setBackground(QColor(level, level, level));
    }
    return format;
}

void build(QTextEdit &edit, const QList<QStringList> &cells)
{
    edit.clear();
    QTextCursor cursor(edit.document());
    cursor.beginEditBlock();
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setColumnWidthConstraints(
        QList<QTextLength>(TableRows::Columns, QTextLength(QTextLength::FixedLength, TableRows::ColumnTwips / 15.0)));
    QTextTable *table = cursor.insertTable(int(cells.size()), TableRows::Columns, format);
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < TableRows::Columns; ++column) {
            QTextTableCell cell = table->cellAt(row, column);
            cell.setFormat(cellFormat(row, column));
            cell.firstCursorPosition().insertText(cells.at(row).at(column));
        }
    }
    cursor.endEditBlock();
    edit.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextEdit edit;
    edit.resize(1000, 700);
    edit.show();
    QCoreApplication::processEvents();
    double seconds[2];
    const int sizes[2] = {2000, 8000};
    for (int i = 0; i < 2; ++i) {
        const QList<QStringList> cells = TableRows::cells(sizes[i]);
        seconds[i] = TableRows::bestSeconds(3, [&] { build(edit, cells); });
        std::printf("bare QTextEdit, %d rows of %d cells: %.3f s\n", sizes[i], TableRows::Columns, seconds[i]);
    }
    std::printf("8,000 rows take %.2fx the time of 2,000\n", seconds[1] / seconds[0]);
    return 0;
}
