/*
 * Shows a modal information box titled with the window's caption; window must not be null.
 */
#include "platform/InformationBox.h"

#include <QMessageBox>

namespace InformationBox {

void show(QWidget *window, const QString &text)
{
    QMessageBox box(QMessageBox::Information, window->windowTitle(), text, QMessageBox::Ok, window);
    box.exec();
}

} // namespace InformationBox
