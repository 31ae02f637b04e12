#pragma once

// Reading back what was printed to a PDF file, with poppler-utils' tools.

#include <QProcess>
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
