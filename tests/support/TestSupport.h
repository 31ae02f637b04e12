#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

class QAction;
class QFileDialog;
class QWidget;

namespace TestSupport {

// Points XDG_CONFIG_HOME at a fresh temporary folder for the life of the object.
class ScopedConfigHome
{
public:
    ScopedConfigHome();
    ~ScopedConfigHome();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// Runs handler on the next modal widget that opens (polled from the event
// loop), so a test can answer a dialog that a command shows.
void onNextModal(std::function<void(QWidget *)> handler, int timeoutMs = 30000);

// Waits for a modal widget and returns it, or nullptr after the timeout.
QWidget *waitForModal(int timeoutMs = 30000);

// Chooses path in an open file dialog and accepts it. selectFile() alone
// leaves a focused name field as it was, so the name is typed in as well.
void chooseInFileDialog(QFileDialog *dialog, const QString &path);

// Gives target the focus in its active window and returns the widget a
// person's key presses then reach (QApplication::focusWidget()), or nullptr
// when the focus did not arrive.
QWidget *focusForTyping(QWidget *target);

// Replaces the text of an editable box as a person does: focus, select all,
// type, then press key (Return unless told otherwise), every key sent to
// the focused widget. False when the box could not take the focus.
bool typeInto(QWidget *box, const QString &text, Qt::Key key = Qt::Key_Return);

// The button of the main window's toolbar "tbToolBar" with this key, found
// by name as tests outside the program find it; nullptr when there is none.
QAction *toolbarButton(const QWidget *mainWindow, const QString &key);

} // namespace TestSupport
