#include "photos/ImageFileList.h"

#include <QDir>
#include <QFileInfo>

// Windows also finds ".jpeg" files under "*.jpg" through their short names.
// PNG, WebP and TIFF are today's screenshots and photographs; Qt's image
// plugins read them.
const QString ImageFileList::Pattern =
    QStringLiteral("*.bmp;*.dib;*.rle;*.gif;*.jpg;*.jpeg;*.wmf;*.emf;*.ico;*.cur;*.png;*.webp;*.tif;*.tiff");

bool ImageFileList::setPath(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    m_path = folder;
    refresh();
    return true;
}

void ImageFileList::refresh()
{
    if (m_path.isEmpty()) {
        m_names.clear();
        return;
    }
    QDir folder(m_path);
    folder.setNameFilters(Pattern.split(u';'));
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    m_names = folder.entryList();
}

QString ImageFileList::pathWithSeparator() const
{
    if (m_path.isEmpty() || m_path.endsWith(u'/'))
        return m_path;
    return m_path + u'/';
}
