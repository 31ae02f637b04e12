/*
 * Keeps at most one wait cursor on Qt's override stack; showNormal pops every override, including
 * other cursors.
 */
#include "platform/MousePointer.h"

#include <QApplication>
#include <QCursor>

namespace MousePointer {

void showBusy()
{
    // This check stops repeated calls from stacking more wait cursors.
    if (isBusy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void showNormal()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool isBusy()
{
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace MousePointer
