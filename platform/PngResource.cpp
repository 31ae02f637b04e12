#include "platform/PngResource.h"

#include <QFile>
#include <QImageReader>

namespace PngResource {

QPixmap pixmap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QPixmap();
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon icon(const QString &path)
{
    const QPixmap picture = pixmap(path);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

} // namespace PngResource
