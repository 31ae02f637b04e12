#pragma once

#include "support/TestSupport.h"

// Answering the modal dialogs that a command opens, for tests that drive windows.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>

#include <functional>

// Answers the modal dialogs that a command opens, in the given order, and
// records their titles. A dialog without an answer of its own, or one that an
// answer leaves open, is rejected, so a test never hangs on a dialog. Of
// several scripts alive at once, the newest one answers.
class ModalScript : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit ModalScript(QList<Answer> answers = {})
        : m_answers(std::move(answers))
        , m_previous(newest())
    {
        newest() = this;
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
        m_timer.start(10);
    }
    ~ModalScript() override { newest() = m_previous; }

    QStringList titles;

private:
    static ModalScript *&newest()
    {
        static ModalScript *script = nullptr;
        return script;
    }

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || newest() != this)
            return;
        titles.append(modal->windowTitle());
        if (!m_answers.isEmpty())
            m_answers.takeFirst()(modal);
        if (modal->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    QList<Answer> m_answers;
    ModalScript *m_previous;
    QTimer m_timer;
};

inline ModalScript::Answer chooseFile(const QString &path, std::function<void(QFileDialog *)> inspect = {})
{
    return [path, inspect](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        if (inspect)
            inspect(dialog);
        TestSupport::chooseInFileDialog(dialog, path);
    };
}

inline ModalScript::Answer cancelDialog(std::function<void(QWidget *)> inspect = {})
{
    return [inspect](QWidget *modal) {
        if (inspect)
            inspect(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    };
}

inline ModalScript::Answer acceptDialog(std::function<void(QWidget *)> inspect = {})
{
    return [inspect](QWidget *modal) {
        if (inspect)
            inspect(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->accept();
    };
}

// Answers a print dialog by printing to a PDF file, as its "print to file" entry does.
inline ModalScript::Answer printToFile(const QString &pdf, std::function<void(QPrintDialog *)> inspect = {})
{
    return [pdf, inspect](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        if (!dialog)
            return;
        if (inspect)
            inspect(dialog);
        if (auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
            fileName->setText(pdf);
        dialog->accept();
    };
}
