/*
 * A 5 ms timer checks the active modal widget. Each visible message box it finds has its text,
 * title and icon recorded, then is closed with OK, or rejected when it has no OK button.
 */
#include "support/MessageRecorder.h"

#include <QAbstractButton>
#include <QApplication>

namespace TestSupport {

MessageRecorder::MessageRecorder()
{
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, &MessageRecorder::answer);
    m_poll.start();
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const Message &message : m_messages)
        result.append(message.text);
    return result;
}

void MessageRecorder::answer()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // The box is recorded before it is closed, while its text is still there to read.
    m_messages.append({box->text(), box->windowTitle(), box->icon()});
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}

} // namespace TestSupport
