#pragma once

#include <QColor>
#include <QString>

// The browser's last background colour, written beside the program as one
// decimal number (blue * 65536 + green * 256 + red) and CR LF.
namespace BackgroundColor {

constexpr auto FileName = "bckcol.cfg";

QByteArray fileLine(const QColor &color);
// Replaces the file through a temporary one; false when that failed.
bool save(const QString &path, const QColor &color);

} // namespace BackgroundColor
