#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class frmMain;

// Files and web links dropped anywhere on the main window open as if named
// on the command line, instead of a text control taking their names as
// text. Other drops (text, pictures) reach their widgets as before.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    explicit FileDrops(frmMain *mainWindow);

    // The local files and http(s) links the data carries, as arguments.
    static QStringList openable(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOnMainWindow(QObject *watched) const;

    frmMain *m_main;
};
