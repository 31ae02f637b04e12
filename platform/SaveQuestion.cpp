/*
 * Asks, through a three-button Spanish message box, whether to save a window's changes, and turns
 * the answer into whether the window may close.
 */
#include "platform/SaveQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace SaveQuestion {

QString text(const QString &caption)
{
    return QStringLiteral("¿Desea guardar los cambios en %1?").arg(caption);
}

Answer ask(QWidget *parent, const QString &caption)
{
    // NoButton starts the box empty, so only the three buttons added below appear.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarvelin"), text(caption), QMessageBox::NoButton, parent);
    // The program's own Spanish captions, whatever language Qt's catalogues speak.
    QPushButton *save = box.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
    QPushButton *discard = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Enter saves; Escape presses Cancelar.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return Answer::Save;
    if (box.clickedButton() == discard)
        return Answer::Discard;
    // Anything else, including closing the box, counts as Cancel.
    return Answer::Cancel;
}

bool allowsClosing(QWidget *parent, const QString &caption, bool modified, const std::function<bool()> &save)
{
    if (!modified)
        return true;
    switch (ask(parent, caption)) {
    case Answer::Save:
        // After "Sí" the window may close only if save reports success.
        return save();
    case Answer::Discard:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

} // namespace SaveQuestion
