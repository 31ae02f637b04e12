#include "browser/BackgroundColor.h"

#include "platform/DurableSave.h"

#include <QSaveFile>

namespace BackgroundColor {

QByteArray fileLine(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const qint64 value = qint64(rgb.blue()) * 65536 + rgb.green() * 256 + rgb.red();
    return QByteArray::number(value) + "\r\n";
}

bool save(const QString &path, const QColor &color)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(fileLine(color));
    return DurableSave::commit(file);
}

} // namespace BackgroundColor
