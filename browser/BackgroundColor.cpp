/*
 * Packs red into the low byte and blue into the high one, so pure red saves as 255 and pure blue
 * as 16711680, then writes it through DurableSave.
 */
#include "browser/BackgroundColor.h"

#include "platform/DurableSave.h"

namespace BackgroundColor {

QByteArray fileLine(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const qint64 value = qint64(rgb.blue()) * 65536 + rgb.green() * 256 + rgb.red();
    return QByteArray::number(value) + "\r\n";
}

bool save(const QString &path, const QColor &color)
{
    return DurableSave::write(path, fileLine(color)).saved;
}

} // namespace BackgroundColor
