#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace TestSupport {

// While it lives, answers every modal message box with OK and keeps what it
// showed, so a test can press keys that may or may not raise a message.
class MessageRecorder : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString text;
        QString title;
        QMessageBox::Icon icon;
    };

    MessageRecorder();

    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    void answer();

    QTimer m_poll;
    QList<Message> m_messages;
};

} // namespace TestSupport
