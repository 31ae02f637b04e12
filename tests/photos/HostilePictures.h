#pragma once

// Small pictures made to hurt a decoder, written by the tests themselves: a
// few hundred bytes whose headers claim huge sizes, data that ends early,
// and folder entries that are no plain files at all.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace HostilePictures {

inline QImage scene(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(30, 90, 200));
    sky.setColorAt(1, QColor(250, 200, 60));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(20, 120, 40));
    painter.drawEllipse(QPoint(size.width() / 3, size.height() / 2), size.width() / 5, size.height() / 4);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

inline QByteArray jpeg(QSize size, bool progressive)
{
    return encoded(scene(size), "jpeg", progressive);
}

inline qsizetype markerAt(const QByteArray &jpegData, uchar marker)
{
    const QByteArray segmentStart = QByteArray("\xff") + char(marker);
    return jpegData.indexOf(segmentStart);
}

// A small JPEG whose frame header is rewritten to claim the given size.
inline QByteArray jpegClaiming(QSize claimed, bool progressive)
{
    QByteArray data = jpeg(QSize(64, 64), progressive);
    const qsizetype frame = markerAt(data, progressive ? 0xC2 : 0xC0);
    // Marker, length (2), precision (1), then height and width, big-endian.
    data[frame + 5] = char(claimed.height() >> 8);
    data[frame + 6] = char(claimed.height() & 0xFF);
    data[frame + 7] = char(claimed.width() >> 8);
    data[frame + 8] = char(claimed.width() & 0xFF);
    return data;
}

// A progressive JPEG cut a little way into its first scan.
inline QByteArray progressiveCutInFirstScan(QSize size)
{
    const QByteArray data = jpeg(size, true);
    return data.left(markerAt(data, 0xDA) + 60);
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of one grey pixel whose header claims the given size, its checksum right.
inline QByteArray pngClaiming(QSize claimed)
{
    QImage pixel(1, 1, QImage::Format_Grayscale8);
    pixel.fill(128);
    QByteArray data = encoded(pixel, "png");
    const qsizetype header = data.indexOf("IHDR");
    QByteArray chunk = data.mid(header, 4 + 13);
    QDataStream size(&chunk, QIODevice::WriteOnly);
    size.device()->seek(4);
    size << quint32(claimed.width()) << quint32(claimed.height());
    data.replace(header, chunk.size(), chunk);
    QDataStream crc(&data, QIODevice::WriteOnly);
    crc.device()->seek(header + chunk.size());
    crc << crc32(chunk);
    return data;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The kinds of entry a folder scan must pass by without opening.
enum class Special { Fifo, LinkToZero, Folder, Sparse };

inline bool makeSpecial(const QString &path, Special kind, qint64 sparseSize = 0)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Special::LinkToZero:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Special::Folder:
        return QDir().mkdir(path);
    case Special::Sparse: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(sparseSize);
    }
    }
    return false;
}

} // namespace HostilePictures
