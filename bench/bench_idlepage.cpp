// CPU used by Tarvelin while a page is open and nothing changes, the cursor
// blinking in the browser's address box, against idle_bare, a separate
// program with only a line edit and a QWebEngineView on the same page.
//   bench_idlepage [SECONDS]    (on a display: see bench/README.md)
#include "IdleCpu.h"
#include "app/ChildWindowCommands.h"
#include "app/Main.h"
#include "app/frmMain.h"
#include "browser/frmWebBrowser.h"
#include "platform/WebBrowserControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    QTemporaryDir folder;
    const QString page = IdleCpu::writeQuietPage(folder.path());

    frmMain *mainWindow = Main();
    frmWebBrowser *browser = mainWindow->childWindows()->openWebBrowser(frmWebBrowser::Start::Blank);
    // The web engine module loads as in the program, with the first page view.
    WebBrowserControl *view = browser->ctlWebBrowser();
    const QString address = QUrl::fromLocalFile(page).toString();
    browser->goToAddress(address);
    const QDeadlineTimer deadline(60000);
    while (view->busy() || view->locationUrl() != address) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "the page did not load\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The window active and the caret blinking in the address box, as while a person reads.
    mainWindow->activateWindow();
    browser->findChild<QComboBox *>(QStringLiteral("cboAddress"))->lineEdit()->setFocus();
    IdleCpu::measure("settling", 3);
    IdleCpu::measure("Tarvelin, page open", seconds);
    return 0;
}
