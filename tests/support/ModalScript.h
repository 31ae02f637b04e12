#pragma once

#include "support/TestSupport.h"

// Answering the modal dialogs that a command opens, for tests that drive windows.

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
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
        if (!modal || newest() != this || m_answering.contains(modal))
            return;
        titles.append(modal->windowTitle());
        const Answer answer = m_answers.isEmpty() ? Answer() : m_answers.takeFirst();
        m_answering.append(modal);
        // Answered from a timer of its own: an answer may open a dialog in
        // turn (a question on accepting a file dialog), which this poll,
        // once returned, answers next.
        QTimer::singleShot(0, this, [this, modal = QPointer<QWidget>(modal), answer] {
            if (modal && answer)
                answer(modal);
            if (modal && modal->isVisible()) {
                if (auto *dialog = qobject_cast<QDialog *>(modal.data()))
                    dialog->reject();
                else
                    modal->close();
            }
            m_answering.removeAll(modal);
            m_answering.removeAll(nullptr);
        });
    }

    QList<Answer> m_answers;
    QList<QPointer<QWidget>> m_answering;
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

// Clicks the button captioned caption (access key marks ignored) of a message box.
inline ModalScript::Answer clickButton(const QString &caption, std::function<void(QMessageBox *)> inspect = {})
{
    return [caption, inspect](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        if (inspect)
            inspect(box);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text().remove(u'&') == caption) {
                button->click();
                return;
            }
        }
    };
}

// Answers a message box with one of its standard buttons.
inline ModalScript::Answer clickStandardButton(QMessageBox::StandardButton which)
{
    return [which](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(which))
            box->button(which)->click();
    };
}
