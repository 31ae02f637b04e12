#pragma once

#include <QString>
#include <QStringList>

// The picture files of one folder: the names (without the folder) of the
// plain files that match the pattern without regard to letter case, sorted
// by name; hidden and system entries are left out.
class ImageFileList
{
public:
    static const QString Pattern;

    // Reads the folder. False, with nothing changed, when it is not a readable folder.
    bool setPath(const QString &folder);
    // Reads the current folder again.
    void refresh();

    QString path() const { return m_path; }
    // The path followed by "/" unless it ends in one already; empty for an empty path.
    QString pathWithSeparator() const;
    const QStringList &names() const { return m_names; }

private:
    QString m_path;
    QStringList m_names;
};
