/*
 * Turns startup arguments into windows, handling each in the order given by its classified kind: a
 * browser window, the photo explorer, a document, or a not-found message. The command line, drops
 * and later starts all come through open. handOverToRunningProgram sends absolute arguments to a
 * program already running through SingleInstance. takeLaterStarts makes this program the listener
 * that opens what later starts send.
 */
#include "app/ArgumentOpener.h"

#include "app/ChildWindowCommands.h"
#include "app/frmMain.h"
#include "browser/frmWebBrowser.h"
#include "editor/DocumentFileCommands.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace ArgumentOpener {

namespace {

void openDocument(frmMain *mainWindow, const QString &path)
{
    // An untouched document takes the file; otherwise a new document is opened, and the current
    // subwindow is then taken as that new document.
    QMdiSubWindow *sub = mainWindow->untouchedDocument();
    const bool isNew = !sub;
    if (isNew) {
        mainWindow->openNewDocument();
        sub = mainWindow->mdiArea()->currentSubWindow();
    } else {
        mainWindow->mdiArea()->setActiveSubWindow(sub);
    }
    auto *document = qobject_cast<frmDocument *>(sub->widget());
    // A document made only to take the file goes again when it could not be read.
    if (!DocumentFileCommands::load(document, path, mainWindow)) {
        if (isNew)
            sub->close();
        return;
    }
    // load can report success while the file is still loading in the background; the outcome comes
    // later through loadEnded. The single-shot connection then closes a new window whose load
    // failed. With sub as context, the connection is also dropped if the subwindow is deleted
    // first.
    if (isNew && document->rtfText()->isLoading()) {
        QObject::connect(
            document->rtfText(), &RichTextBox::loadEnded, sub,
            [sub](RichTextBox::LoadOutcome outcome) {
                if (outcome == RichTextBox::LoadOutcome::Failed)
                    sub->close();
            },
            Qt::SingleShotConnection);
    }
}

// The browser goes straight to the page, not to its home page first.
void openPage(frmMain *mainWindow, const QString &address)
{
    mainWindow->childWindows()->openWebBrowser(frmWebBrowser::Start::Blank)->goToAddress(address);
}

void reportMissing(frmMain *mainWindow, const QString &path)
{
    QMessageBox box(QMessageBox::NoIcon, QLatin1String(MessageTitle),
                    QString::fromUtf8(NotFoundMessage) + QDir::toNativeSeparators(path), QMessageBox::Ok, mainWindow);
    box.exec();
}

void bringToFront(frmMain *mainWindow)
{
    // Only the minimized bit is cleared, so a maximized window stays maximized.
    mainWindow->setWindowState((mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
}

} // namespace

void open(frmMain *mainWindow, const QList<StartupArgument> &arguments)
{
    for (const StartupArgument &argument : arguments) {
        switch (argument.kind) {
        case StartupArgument::Kind::Browser:
            openPage(mainWindow, argument.target);
            break;
        case StartupArgument::Kind::Folder:
            mainWindow->childWindows()->showThumbsFolder(argument.target);
            break;
        case StartupArgument::Kind::Document:
            openDocument(mainWindow, argument.target);
            break;
        case StartupArgument::Kind::Missing:
            reportMissing(mainWindow, argument.target);
            break;
        }
    }
}

void open(frmMain *mainWindow, const QStringList &arguments, const QString &workingFolder)
{
    // For example, ["a.txt"] with working folder /home/u becomes Document /home/u/a.txt, whether
    // or not the file exists yet.
    open(mainWindow, StartupArguments::classify(arguments, workingFolder));
}

bool handOverToRunningProgram(const QStringList &arguments)
{
    // With no arguments there is nothing to hand over, so no running program is contacted.
    if (arguments.isEmpty())
        return false;
    SingleInstance instance{QLatin1String(InstanceName)};
    // Paths are made absolute against this process's folder first, because the receiving program
    // resolves them against the root folder.
    return instance.handOver(StartupArguments::absolute(arguments, QDir::currentPath()));
}

void takeLaterStarts(frmMain *mainWindow)
{
    auto *instance = new SingleInstance(QLatin1String(InstanceName), mainWindow);
    // When listening fails, this program takes no later starts, and the object is deleted rather
    // than left parented to the window.
    if (!instance->listen()) {
        delete instance;
        return;
    }
    QObject::connect(instance, &SingleInstance::argumentsReceived, mainWindow,
                     [mainWindow](const QStringList &arguments) {
                         bringToFront(mainWindow);
                         // Later starts send absolute paths; nothing is taken from this program's own folder.
                         open(mainWindow, arguments, QDir::rootPath());
                     });
}

} // namespace ArgumentOpener
