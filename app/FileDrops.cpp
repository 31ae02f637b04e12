#include "app/FileDrops.h"

#include "app/ArgumentOpener.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

FileDrops::FileDrops(frmMain *mainWindow)
    : QObject(mainWindow)
    , m_main(mainWindow)
{
    // Qt hands a drop to the nearest widget that accepts drops; with the
    // window accepting them, that includes the toolbar and the empty MDI area.
    mainWindow->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

QStringList FileDrops::openable(const QMimeData *data)
{
    QStringList arguments;
    if (!data || !data->hasUrls())
        return arguments;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            arguments.append(url.toLocalFile());
        else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            arguments.append(url.toString());
    }
    return arguments;
}

bool FileDrops::isOnMainWindow(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && widget->window() == m_main;
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    if (!isOnMainWindow(watched))
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList arguments = openable(drop->mimeData());
    // Only a copy: accepting a move would let the source delete the files.
    if (arguments.isEmpty() || !(drop->possibleActions() & Qt::CopyAction))
        return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // Opening may ask the user something; the drag source is answered first.
        QTimer::singleShot(0, m_main,
                           [main = m_main, arguments] { ArgumentOpener::open(main, arguments, QDir::currentPath()); });
    }
    return true;
}
