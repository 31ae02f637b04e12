#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures: PNG files among its resources, read with
// libpng, which Qt GUI loads anyway. Read as a picture of unknown kind, the
// first one would make Qt load every image format plugin installed (WebP,
// TIFF, MNG and the libraries behind them) to ask each whether it reads the
// file; even read as PNG through Qt, the first one makes Qt look through the
// plugin folder for a plugin that reads PNG.
namespace PngResource {

// A null pixmap or icon when the resource is missing or not a PNG file.
QPixmap pixmap(const QString &path);
QIcon icon(const QString &path);

} // namespace PngResource
