/*
 * Helpers for widget tests: a scoped settings folder, ways to catch and answer modal dialogs, and
 * typing as a person would. ScopedConfigHome changes a process-wide variable for as long as it
 * lives. The modal helpers look at QApplication::activeModalWidget(): onNextModal polls from
 * timers while a command's own loop runs, and waitForModal spins the event loop itself. typeInto
 * builds on focusForTyping, so keys go only to the widget that really has the focus.
 */
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace TestSupport {

ScopedConfigHome::ScopedConfigHome()
    : m_previous(qgetenv("XDG_CONFIG_HOME"))
{
    // Only the environment changes. Code that already read XDG_CONFIG_HOME keeps the old value.
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
}

ScopedConfigHome::~ScopedConfigHome()
{
    // qgetenv gives a null array for an unset variable, which tells unset apart from set but
    // empty.
    if (m_previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_previous);
}

void onNextModal(std::function<void(QWidget *)> handler, int timeoutMs)
{
    // The shared pointer lets the lambda queue copies of itself. Each copy shares the same
    // deadline and calls the handler at most once.
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [handler, deadline, poll] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Handling the dialog ends the polling, so only the first modal that appears is
            // handled.
            handler(modal);
            return;
        }
        // Once the deadline passes, polling stops without calling the handler.
        if (!deadline->hasExpired())
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

QWidget *waitForModal(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        // Handles events for up to 10 ms per pass, so the dialog can open and the deadline is
        // checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return nullptr;
}

void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
    dialog->selectFile(path);
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    // accept() is public in QDialog. The virtual call still reaches the file dialog's own accept.
    static_cast<QDialog *>(dialog)->accept();
}

QWidget *focusForTyping(QWidget *target)
{
    QWidget *window = target->window();
    window->show();
    window->activateWindow();
    // Focus is only given inside an active window, so focusing before activation would not hold.
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    target->setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }))
        return nullptr;
    return QApplication::focusWidget();
}

bool typeInto(QWidget *box, const QString &text, Qt::Key key)
{
    QWidget *focused = focusForTyping(box);
    if (!focused)
        return false;
    // Ctrl+A selects the old text and Delete removes it, so the typed text replaces it rather than
    // adding to it.
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused, Qt::Key_Delete);
    QTest::keyClicks(focused, text);
    QTest::keyClick(focused, key);
    return true;
}

QAction *toolbarButton(const QWidget *mainWindow, const QString &key)
{
    const auto *toolbar = mainWindow->findChild<QToolBar *>(QStringLiteral("tbToolBar"));
    // Only actions whose parent is the toolbar itself are searched, matched by object name.
    return toolbar ? toolbar->findChild<QAction *>(key, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace TestSupport
