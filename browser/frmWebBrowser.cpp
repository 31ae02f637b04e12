/*
 * Builds and runs the browser window. The constructor first creates the page control, the
 * transfer, the timer, the bars and the views, and then the menus. Only after that does it connect
 * toolbar, menus and keys, because connecting needs all of those objects. Each command starts the
 * timer, which polls the page control to keep the caption and progress bar current until
 * stopCommand stops it. When a navigation completes, the window stores what the address bar's
 * noteLocation returns, and the next entered address checks that flag before going into the
 * history. The source, links and favourites views share the page control, and their messages and
 * failures are shown here in modal message boxes.
 */
#include "browser/frmWebBrowser.h"

#include "browser/AddressBar.h"
#include "browser/BackgroundColor.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserMenus.h"
#include "browser/BrowserToolbar.h"
#include "browser/FavoritesBar.h"
#include "browser/PageSourceView.h"
#include "browser/RecentUrls.h"
#include "browser/SearchEngines.h"
#include "platform/AppPaths.h"
#include "platform/CommonDialog.h"
#include "platform/Forms.h"
#include "platform/InternetTransfer.h"
#include "platform/MailClient.h"
#include "platform/MousePointer.h"
#include "platform/PngResource.h"
#include "platform/RichTextBox.h"
#include "platform/Units.h"
#include "platform/WebBrowserControl.h"
#include "platform/WebEngineModule.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace {

// Design places and heights, in twips.
constexpr int ToolbarHeight = 360;
// The heights of the bars, which layoutBars converts to pixels.
constexpr int AddressBarHeight = 435;
constexpr int FavoritesStripHeight = 525;
// Where the page control is first placed, below the bars.
constexpr int BrowserLeft = 60;
constexpr int BrowserTop = 1350;

} // namespace

// The window starts at 11880 by 6315 twips. The order below matters: createMenus hands items to
// the address bar, and the connect steps need the toolbar, menus and source view to exist already.
frmWebBrowser::frmWebBrowser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    setWindowTitle(QLatin1String(Caption));
    setWindowIcon(PngResource::icon(QStringLiteral(":/browser/frmWebBrowser-32.png")));
    Forms::resizeTwips(this, 11880, 6315);
    Forms::setBackground(this, palette().color(QPalette::Inactive, QPalette::Mid));

    createControls();
    createMenus();
    connectToolbar();
    connectMenus();
    addBrowserKeys();
}

// Controls are created in dependency order. The address bar comes before the views, because
// FavoritesBar takes its combo box. All bars come before layoutBars, which places them.
void frmWebBrowser::createControls()
{
    m_cmdOpen = new CommonDialog(this);
    m_cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    m_ctlInet = WebEngineModule::createTransfer(this);
    m_ctlInet->setObjectName(QStringLiteral("ctlInet"));

    m_ctlWebBrowser = WebEngineModule::createBrowser(this);
    m_ctlWebBrowser->setObjectName(QStringLiteral("ctlWebBrowser"));
    Forms::place(m_ctlWebBrowser, BrowserLeft, BrowserTop, 5400, 3060);
    // Page events keep the caption, the history flag and the progress bar current.
    connect(m_ctlWebBrowser, &WebBrowserControl::navigateComplete2, this, &frmWebBrowser::onNavigateComplete);
    connect(m_ctlWebBrowser, &WebBrowserControl::downloadComplete, this, &frmWebBrowser::onDownloadComplete);
    connect(m_ctlWebBrowser, &WebBrowserControl::statusTextChange, this, &frmWebBrowser::showCaption);
    connect(m_ctlWebBrowser, &WebBrowserControl::progressChange, this, &frmWebBrowser::showDownloadProgress);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &frmWebBrowser::onTimer);

    createAddressBar();
    createViews();
    createToolbar();
    layoutBars();
}

void frmWebBrowser::createToolbar()
{
    m_webToolbar = new BrowserToolbar(this);
    connect(m_webToolbar, &BrowserToolbar::animationClicked, this, &frmWebBrowser::restoreBrowserView);
}

void frmWebBrowser::createAddressBar()
{
    m_picAddressContainer = new AddressBar(this);
    m_cboAddress = m_picAddressContainer->addressBox();
    connect(m_picAddressContainer, &AddressBar::addressEntered, this, &frmWebBrowser::addressCommand);
}

void frmWebBrowser::createViews()
{
    // Favourites are read from Favorites.txt beside the program. The bar is given the address
    // combo box.
    m_favorites = new FavoritesBar(AppPaths::besideProgram(QStringLiteral("Favorites.txt")), m_cboAddress, this);
    connect(m_favorites, &FavoritesBar::message, this, &frmWebBrowser::showMessage);
    connect(m_favorites, &FavoritesBar::pageFocusWanted, this, [this] { m_ctlWebBrowser->setFocus(); });
    connect(m_favorites, &FavoritesBar::exitClicked, this, [this] { showLinksBar(true); });

    m_source = new PageSourceView(m_ctlWebBrowser, m_ctlInet, this, m_favorites);
    // Adding a favourite first clears the source text box.
    connect(m_favorites, &FavoritesBar::aboutToAdd, m_source->sourceText(), &RichTextBox::clear);
    connect(m_source, &PageSourceView::message, this, &frmWebBrowser::showMessage);
    connect(m_source, &PageSourceView::failed, this, &frmWebBrowser::errMsgProc);
    // While source is shown, page commands are off and the print and save HTML items are on;
    // showing the page turns that round.
    connect(m_source, &PageSourceView::sourceShown, this, [this] { enableBrowserCommands(false); });
    connect(m_source, &PageSourceView::pageShown, this, [this] { enableBrowserCommands(true); });
}

// Runs after createControls, because the address bar must already exist to receive the URL history
// items.
void frmWebBrowser::createMenus()
{
    m_menuItems = BrowserMenus::create(this);
    m_picAddressContainer->setHistoryItems(m_menuItems.urlHistory);
    m_menuItems.optionsToolbar->setCheckable(true);
}

// Starts polling and shows the fixed ProgressWorking value on the toolbar before any real progress
// arrives. onTimer, stopCommand or download progress replace it later.
void frmWebBrowser::startWorking()
{
    m_timer1->start();
    m_webToolbar->setProgress(ProgressWorking);
}

// Each connection stores its own copy of command, because the argument is a reference that ends
// with this call.
void frmWebBrowser::connectCommand(std::initializer_list<QAction *> actions, const std::function<void()> &command)
{
    for (QAction *action : actions) {
        connect(action, &QAction::triggered, this, [this, command] {
            startWorking();
            command();
        });
    }
}

void frmWebBrowser::connectToolbar()
{
    const BrowserToolbar *bar = m_webToolbar;
    const BrowserMenus &menu = m_menuItems;
    connectCommand({bar->backButton(), menu.goBack}, [this] { m_ctlWebBrowser->goBack(); });
    connectCommand({bar->forwardButton(), menu.goForward}, [this] { m_ctlWebBrowser->goForward(); });
    connectCommand({bar->stopButton(), menu.goStop}, [this] { stopCommand(); });
    connectCommand({bar->refreshButton()}, [this] { m_ctlWebBrowser->refresh(); });
    connectCommand({bar->homeButton()}, [this] { m_ctlWebBrowser->goHome(); });
    connectCommand({bar->searchButton(), menu.fileSearch}, [this] { m_ctlWebBrowser->goSearch(); });
    connectCommand({bar->favoritesListButton()}, [this] { showLinksBar(false); });
    // Printing and capturing the desktop show the work and do nothing more.
    connectCommand({bar->printDesktopButton(), bar->captureDesktopButton()}, [] {});
    connectCommand({bar->inboxButton(), menu.mailInbox}, [this] { openMailFolder(MailClient::Folder::Inbox); });
    connectCommand({bar->outboxButton(), menu.mailOutbox}, [this] { openMailFolder(MailClient::Folder::Outbox); });
    connectCommand({bar->contactsButton(), menu.mailContacts},
                   [this] { openMailFolder(MailClient::Folder::Contacts); });
    connectCommand({bar->displayCurrentHtmlButton()}, [this] { m_source->showCurrentHtml(); });
    connectCommand({bar->listLinksButton()}, [this] { listLinks(); });
    connectCommand({bar->displayLinkHtmlButton()}, [this] { m_source->showLinkHtml(); });
    connectCommand({bar->printHtmlButton()}, [this] { m_source->print(); });
    connectCommand({bar->saveHtmlButton()}, [this] { m_source->save(); });
    connectCommand({bar->restoreWebBrowserButton()}, [this] { restoreBrowserView(); });
}

void frmWebBrowser::addBrowserKeys()
{
    // The keys of every browser, beside the menus: each does what its button
    // does, and only while the button can be pressed.
    const auto addKey = [this](QAction *button, const QKeySequence &key) {
        auto *shortcut = new QShortcut(key, this);
        // This context limits the keys to this window and its children, so several browser windows
        // do not take each other's keys.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->trigger();
        });
    };
    addKey(m_webToolbar->refreshButton(), QKeySequence(Qt::Key_F5));
    addKey(m_webToolbar->refreshButton(), QKeySequence(Qt::CTRL | Qt::Key_R));
    addKey(m_webToolbar->backButton(), QKeySequence(Qt::ALT | Qt::Key_Left));
    addKey(m_webToolbar->forwardButton(), QKeySequence(Qt::ALT | Qt::Key_Right));
    addKey(m_webToolbar->stopButton(), QKeySequence(Qt::Key_Escape));
}

void frmWebBrowser::connectMenus()
{
    const BrowserMenus &menu = m_menuItems;
    // Reloading and going home show the page again first.
    connect(menu.goRefresh, &QAction::triggered, this, [this] {
        restoreBrowserView();
        startWorking();
        m_ctlWebBrowser->refresh();
    });
    connect(menu.goHome, &QAction::triggered, this, [this] {
        restoreBrowserView();
        startWorking();
        m_ctlWebBrowser->goHome();
    });
    connect(menu.goExit, &QAction::triggered, this, &frmWebBrowser::closeWindow);
    connect(menu.fileFavoritesList, &QAction::triggered, this, [this] { showLinksBar(false); });

    // The check mark is read from the toolbar's visibility each time the menu opens, so it stays
    // correct however the toolbar was shown or hidden.
    connect(menu.options, &QMenu::aboutToShow, this,
            [this] { m_menuItems.optionsToolbar->setChecked(m_webToolbar->isVisibleTo(this)); });
    connect(menu.optionsToolbar, &QAction::triggered, this, &frmWebBrowser::toggleToolbar);

    const std::vector<SearchEngine> &engines = SearchEngines::all();
    // Each lambda keeps a reference to its engine. This stays valid because the table is a
    // function-local static that is never changed.
    for (size_t i = 0; i < engines.size(); ++i) {
        const SearchEngine &engine = engines.at(i);
        connect(menu.searchEngines.at(qsizetype(i)), &QAction::triggered, this,
                [this, &engine] { searchWith(engine); });
    }
    connect(menu.fileOpen, &QAction::triggered, this, &frmWebBrowser::openHtmlFile);
    connect(menu.fileChange, &QAction::triggered, this, &frmWebBrowser::changeBackgroundColor);
    connect(menu.linksDisplayCurrentHtml, &QAction::triggered, m_source, &PageSourceView::showCurrentHtml);
    connect(menu.linksListLinks, &QAction::triggered, this, &frmWebBrowser::listLinks);
    connect(menu.linksDisplayLinkHtml, &QAction::triggered, m_source, &PageSourceView::showLinkHtml);
    connect(menu.linksPrintHtml, &QAction::triggered, m_source, &PageSourceView::print);
    connect(menu.linksSaveHtml, &QAction::triggered, m_source, &PageSourceView::save);
    connect(menu.linksRestoreWebBrowser, &QAction::triggered, this, &frmWebBrowser::restoreBrowserView);
}

void frmWebBrowser::load(Start start)
{
    m_menuItems.optionsToolbar->setChecked(true);
    // Opening for read and write creates Favorites.txt when it is missing, so later reads find a
    // file.
    QFile favourites(favoritesPath());
    if (favourites.open(QIODevice::ReadWrite))
        favourites.close();
    show();
    resizeLayout();
    // Every later start of the timer uses this interval.
    m_timer1->setInterval(TimerIntervalMs);
    m_source->sourceText()->hide();
    m_ctlWebBrowser->show();
    showLinksBar(true);
    enableBrowserCommands(true);
    m_picAddressContainer->showHistory();
    // Home goes through the menu item, so the page view is restored and the work shown exactly as
    // when the user chooses Home.
    if (start == Start::Home) {
        m_menuItems.goHome->trigger();
        return;
    }
    // A blank window navigates nowhere itself, but it starts polling and shows the work at once.
    m_timer1->start();
    m_webToolbar->setProgress(ProgressWorking);
}

// Stacks the visible bars from the top at full width; a hidden bar takes no space. For example,
// with the toolbar hidden, the address bar starts at 0 and the favourites strip sits right below
// it.
void frmWebBrowser::layoutBars()
{
    int top = 0;
    const auto placeBar = [this, &top](QWidget *bar, int heightTwips) {
        if (bar->isHidden())
            return;
        bar->setGeometry(0, top, width(), Units::toPixels(heightTwips));
        top += bar->height();
    };
    placeBar(m_webToolbar, ToolbarHeight);
    placeBar(m_picAddressContainer, AddressBarHeight);
    placeBar(m_favorites, FavoritesStripHeight);
    // The links bar takes the favourites strip's width and keeps its own height.
    m_source->linksBar()->resize(m_favorites->width(), m_source->linksBar()->height());
}

// BrowserLayout works in twips on the window's inner size. Any size it leaves empty keeps that
// control's current size.
void frmWebBrowser::resizeLayout()
{
    const BrowserLayout layout = BrowserLayout::forInnerSize(Units::toTwips(width()), Units::toTwips(height()));
    if (layout.addressWidth)
        m_cboAddress->resize(Units::toPixels(*layout.addressWidth), m_cboAddress->height());
    if (layout.linksListWidth)
        m_source->linksList()->resize(Units::toPixels(*layout.linksListWidth), m_source->linksList()->height());
    if (layout.browserWidth)
        m_ctlWebBrowser->resize(Units::toPixels(*layout.browserWidth), m_ctlWebBrowser->height());
    if (layout.browserHeight)
        m_ctlWebBrowser->resize(m_ctlWebBrowser->width(), Units::toPixels(*layout.browserHeight));
    // The source text box always covers the same area as the page control, so switching between
    // page and source moves nothing.
    m_source->sourceText()->resize(m_ctlWebBrowser->size());
}

void frmWebBrowser::resizeEvent(QResizeEvent *event)
{
    // The bars are restacked for the new width before the controls are resized.
    QWidget::resizeEvent(event);
    layoutBars();
    resizeLayout();
}

void frmWebBrowser::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The window icon is drawn at 32 by 32 pixels in the top-left corner, over the background.
    painter.drawPixmap(0, 0, windowIcon().pixmap(32, 32));
}

void frmWebBrowser::closeEvent(QCloseEvent *event)
{
    // Restores the normal pointer in case a busy one is showing, and cancels any transfer still
    // running, before the window closes.
    MousePointer::showNormal();
    m_ctlInet->cancel();
    QWidget::closeEvent(event);
}

bool frmWebBrowser::event(QEvent *event)
{
    // Inside a QMdiSubWindow, activation is read from the subwindow's state changes. Only a change
    // into the active state counts, so repeated signals while already active do not reload again.
    // A top-level window uses WindowActivate instead.
    if (event->type() == QEvent::ParentChange) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates before, Qt::WindowStates now) {
                        if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                            onActivated();
                    });
        }
    } else if (event->type() == QEvent::WindowActivate && isWindow()) {
        onActivated();
    }
    return QWidget::event(event);
}

void frmWebBrowser::onActivated()
{
    // Favourites are reloaded on every activation, so changes to the file made while the window
    // was inactive appear.
    m_favorites->reload();
}

QString frmWebBrowser::favoritesPath() const
{
    return m_favorites->path();
}

void frmWebBrowser::stopCommand()
{
    // Resets the progress and stops polling before stopping the page, then restores the caption
    // from the status or location name.
    m_webToolbar->setProgress(0);
    m_timer1->stop();
    m_ctlWebBrowser->stop();
    showCaption();
}

void frmWebBrowser::addressCommand()
{
    // Runs when an address is entered. It navigates first, then possibly records the address,
    // redraws the address bar's history list and moves focus to the page.
    m_source->linksList()->clear();
    const QString address = m_cboAddress->currentText();
    goToAddress(address);
    // The flag still describes the navigation that completed before this one.
    if (m_lastAddressWasNew)
        return;
    RecentUrls::write(address);
    m_picAddressContainer->showHistory();
    m_ctlWebBrowser->setFocus();
}

void frmWebBrowser::goToAddress(const QString &address)
{
    MousePointer::showBusy();
    // An empty address only shows the busy pointer briefly. Otherwise the links list is cleared
    // and the page view restored before navigating, so the new page is not hidden behind a source
    // view.
    if (!address.isEmpty()) {
        m_source->linksList()->clear();
        restoreBrowserView();
        m_timer1->start();
        m_ctlWebBrowser->navigate(address);
    }
    MousePointer::showNormal();
}

void frmWebBrowser::onNavigateComplete()
{
    showCaption();
    // The result is kept for the next addressCommand, which reads it after starting its own
    // navigation.
    m_lastAddressWasNew = m_picAddressContainer->noteLocation(m_ctlWebBrowser->locationUrl());
}

void frmWebBrowser::onDownloadComplete()
{
    showCaption();
}

void frmWebBrowser::onTimer()
{
    // Runs on each timer tick while the timer is started. A busy control shows BusyCaption. Once
    // idle, the caption comes back, and the progress bar is reset only when no status text
    // remains. Nothing here stops the timer.
    if (m_ctlWebBrowser->busy()) {
        setWindowTitle(QLatin1String(BusyCaption));
        return;
    }
    showCaption();
    if (m_ctlWebBrowser->statusText().isEmpty())
        m_webToolbar->setProgress(0);
}

WebBrowserControl *frmWebBrowser::ctlWebBrowser() const
{
    return m_ctlWebBrowser;
}

void frmWebBrowser::showCaption()
{
    // A running download names itself in the caption until it ends.
    const QString status = m_ctlWebBrowser->statusText();
    // The location name is the fallback when the status text is empty.
    setWindowTitle(status.isEmpty() ? m_ctlWebBrowser->locationName() : status);
}

void frmWebBrowser::showDownloadProgress(qint64 received, qint64 total)
{
    // Gives the download as a percentage: 250 of 1000 bytes gives 25, and a zero or unknown total
    // gives 0. Multiplying before dividing keeps the integer result exact to the percent, and
    // qint64 holds the product.
    m_webToolbar->setProgress(total > 0 ? int(received * 100 / total) : 0);
}

// Turns the Go, File and Copy menus and the page buttons on or off together. The print and save
// HTML items go the opposite way, because they act on the shown source.
void frmWebBrowser::enableBrowserCommands(bool enabled)
{
    MousePointer::showBusy();
    for (QMenu *menu : {m_menuItems.go, m_menuItems.file, m_menuItems.copy})
        menu->setEnabled(enabled);
    m_webToolbar->enablePageButtons(enabled);
    for (QAction *item : {m_menuItems.linksPrintHtml, m_menuItems.linksSaveHtml})
        item->setEnabled(!enabled);
    MousePointer::showNormal();
}

bool frmWebBrowser::isSourceView() const
{
    return m_source->isShown();
}

void frmWebBrowser::restoreBrowserView()
{
    m_source->showPage();
}

void frmWebBrowser::showLinksBar(bool show)
{
    m_source->linksBar()->setVisible(show);
}

void frmWebBrowser::toggleToolbar()
{
    // By the time this runs, the action's check state has already flipped. Checked shows the
    // toolbar and moves the page down by the toolbar height; unchecked hides it and moves the page
    // up by the same amount. layoutBars then restacks the remaining bars.
    const int shift = Units::toPixels(ToolbarHeight);
    if (m_menuItems.optionsToolbar->isChecked()) {
        m_webToolbar->show();
        m_ctlWebBrowser->move(m_ctlWebBrowser->x(), m_ctlWebBrowser->y() + shift);
    } else {
        m_webToolbar->hide();
        m_ctlWebBrowser->move(m_ctlWebBrowser->x(), m_ctlWebBrowser->y() - shift);
    }
    layoutBars();
}

void frmWebBrowser::closeWindow()
{
    // When the form sits in a QMdiSubWindow, that subwindow is closed so its frame goes too; a
    // top-level form closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmWebBrowser::errMsgProc(const QString &mMsg, const Failure &failure)
{
    // errorReportText combines the message with the failure details, shown modal over this window.
    QMessageBox box(QMessageBox::NoIcon, QLatin1String(ApplicationTitle), errorReportText(mMsg, failure),
                    QMessageBox::Ok, this);
    box.exec();
}

void frmWebBrowser::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QLatin1String(ApplicationTitle), text, QMessageBox::Ok, this);
    box.exec();
}

void frmWebBrowser::listLinks()
{
    // With an empty address box there is nothing to list links from, so only a message is shown.
    if (m_cboAddress->currentText().isEmpty())
        showMessage(QStringLiteral("No hay/direcciones todavía"));
    else
        m_source->listLinks();
}

void frmWebBrowser::openHtmlFile()
{
    // The filter is a description|pattern pair. The chosen file opens only when the dialog was
    // accepted with a name.
    m_cmdOpen->setFilter(QStringLiteral("Html Files (*.html)|*.html;*.htm|"));
    if (m_cmdOpen->showOpen() && !m_cmdOpen->fileName().isEmpty())
        m_ctlWebBrowser->navigate(m_cmdOpen->fileName());
}

void frmWebBrowser::searchWith(const SearchEngine &engine)
{
    QString words;
    // Cancelling the prompt leaves words empty, and the engine's address is still opened without
    // them. Entries without a prompt open their fixed address.
    if (engine.prompt) {
        QInputDialog input(this);
        input.setWindowTitle(QLatin1String(SearchEngines::InputTitle));
        input.setLabelText(QString::fromUtf8(engine.prompt));
        input.setTextValue(QString());
        if (input.exec() == QDialog::Accepted)
            words = input.textValue();
    }
    m_ctlWebBrowser->navigate(engine.address(words));
}

void frmWebBrowser::openMailFolder(MailClient::Folder folder)
{
    // openFolder returns a failure only on error. Its number and description go to errMsgProc with
    // a fixed tag.
    if (const std::optional<MailClient::Failure> failure = MailClient::openFolder(folder))
        errMsgProc(QStringLiteral("OutlookLogon"), {failure->number, failure->description});
}

void frmWebBrowser::changeBackgroundColor()
{
    // A cancelled colour dialog changes nothing. A chosen colour is applied to the window and
    // saved to the file beside the program.
    if (!m_cmdOpen->showColor())
        return;
    const QColor color = m_cmdOpen->color();
    Forms::setBackground(this, color);
    BackgroundColor::save(AppPaths::besideProgram(QLatin1String(BackgroundColor::FileName)), color);
}
