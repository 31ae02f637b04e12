#pragma once

// One long table of five cells a row, as price lists and reports have it,
// for rtf_bench (read from RTF) and tables_bare (built straight into the
// document), so that both time the same table. Qt Core only.
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

namespace TableRows {

constexpr int Columns = 5;
constexpr int ColumnTwips = 1800;

// The cells' text, the same for every program that asks.
inline QList<QStringList> cells(int rows)
{
    QRandomGenerator random(20261214);
    const QStringList words = {QStringLiteral("casa"),        QStringLiteral("precio"),
                               QStringLiteral("rojo"),        QStringLiteral("total"),
                               QStringLiteral("ventana"),     QStringLiteral("art\u00EDculo"),
                               QStringLiteral("acci\u00F3n"), QStringLiteral("\u20AC")};
    QList<QStringList> table;
    table.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList line;
        for (int cell = 0; cell < Columns; ++cell) {
            QStringList text;
            for (int word = 1 + random.bounded(4); word > 0; --word)
                text.append(words.at(random.bounded(int(words.size()))));
            text.append(QString::number(random.bounded(10000)));
            line.append(text.join(u' '));
        }
        table.append(line);
    }
    return table;
}

// The shading of a cell, in hundredths of a percent of black, 0 for none.
inline int shading(int row, int cell)
{
    return (row + cell) % 4 == 0 ? 1000 : 0;
}

// The least of rounds runs of work, in seconds.
inline double bestSeconds(int rounds, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace TableRows
