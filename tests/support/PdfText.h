#pragma once

// Reading back what was printed to a PDF file, with poppler-utils' tools.

#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

inline QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished() || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(process.errorString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pictures in the file, or -1 when it cannot be read.
inline int pdfImageCount(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished() || process.exitCode() != 0)
        return -1;
    // Two header lines, then one line per picture.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    return int(lines.size()) - 2;
}

// Where a word first stands on its page: the top left corner of its box in
// points, or (-1, -1) when it is not there.
inline QPointF pdfWordPlace(const QString &pdf, const QString &word)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished() || process.exitCode() != 0)
        return QPointF(-1, -1);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression box(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>")
                                 + QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const QRegularExpressionMatch match = box.match(html);
    if (!match.hasMatch())
        return QPointF(-1, -1);
    return QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
}
