#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures: PNG files among its resources. They are read
// as PNG by Qt GUI's own reader. Read as a picture of unknown kind, the first
// one would make Qt load every image format plugin installed (WebP, TIFF,
// MNG and the libraries behind them) to ask each whether it reads the file.
namespace PngResource {

// A null pixmap or icon when the resource is missing or not a PNG file.
QPixmap pixmap(const QString &path);
QIcon icon(const QString &path);

} // namespace PngResource
