#include "browser/frmWebBrowser.h"

#include "browser/AddressBar.h"
#include "browser/BackgroundColor.h"
#include "browser/BrowserCommand.h"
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
#include "platform/MailClient.h"
#include "platform/MousePointer.h"
#include "platform/NetworkTransfer.h"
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
#include <QTimer>

namespace {

// Design places and heights, in twips.
constexpr int ToolbarHeight = 360;
constexpr int AddressBarHeight = 435;
constexpr int FavoritesStripHeight = 525;
constexpr int BrowserLeft = 60;
constexpr int BrowserTop = 1350;

} // namespace

frmWebBrowser::frmWebBrowser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    setWindowTitle(QLatin1String(Caption));
    setWindowIcon(QIcon(QStringLiteral(":/browser/frmWebBrowser-32.png")));
    Forms::resizeTwips(this, 11880, 6315);
    Forms::setBackground(this, palette().color(QPalette::Inactive, QPalette::Mid));

    createControls();
    createMenus();
    connectMenus();
}

void frmWebBrowser::createControls()
{
    m_cmdOpen = new CommonDialog(this);
    m_cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    m_ctlInet = new NetworkTransfer(this);
    m_ctlInet->setObjectName(QStringLiteral("ctlInet"));

    m_ctlWebBrowser = WebEngineModule::createBrowser(this);
    m_ctlWebBrowser->setObjectName(QStringLiteral("ctlWebBrowser"));
    Forms::place(m_ctlWebBrowser, BrowserLeft, BrowserTop, 5400, 3060);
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
    connect(m_webToolbar, &BrowserToolbar::buttonClicked, this, &frmWebBrowser::dispatch);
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
    m_favorites = new FavoritesBar(AppPaths::besideProgram(QStringLiteral("Favorites.txt")), m_cboAddress, this);
    connect(m_favorites, &FavoritesBar::message, this, &frmWebBrowser::showMessage);
    connect(m_favorites, &FavoritesBar::pageFocusWanted, this, [this] { m_ctlWebBrowser->setFocus(); });
    connect(m_favorites, &FavoritesBar::exitClicked, this, [this] { showLinksBar(true); });

    m_source = new PageSourceView(m_ctlWebBrowser, m_ctlInet, this, m_favorites);
    connect(m_favorites, &FavoritesBar::aboutToAdd, m_source->sourceText(), &RichTextBox::clear);
    connect(m_source, &PageSourceView::message, this, &frmWebBrowser::showMessage);
    connect(m_source, &PageSourceView::failed, this, &frmWebBrowser::errMsgProc);
    connect(m_source, &PageSourceView::sourceShown, this, [this] { enableBrowserCommands(false); });
    connect(m_source, &PageSourceView::pageShown, this, [this] { enableBrowserCommands(true); });
}

void frmWebBrowser::createMenus()
{
    m_menus = BrowserMenus::create(this);
    QList<QAction *> history;
    for (int i = 0; i < RecentUrls::Size; ++i)
        history.append(findChild<QAction *>(QStringLiteral("mnuURLHistory(%1)").arg(i), Qt::FindDirectChildrenOnly));
    m_picAddressContainer->setHistoryItems(history);
    item("mnuOptionsToolbar")->setCheckable(true);
}

QAction *frmWebBrowser::item(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void frmWebBrowser::connectMenus()
{
    for (const BrowserMenus::DispatchedItem &entry : BrowserMenus::DispatchedItems) {
        const QString key = QLatin1String(entry.key);
        connect(item(entry.item), &QAction::triggered, this, [this, key] { dispatch(key); });
    }
    connect(item("mnuGoRefresh"), &QAction::triggered, this, [this] {
        restoreBrowserView();
        dispatch(QStringLiteral("tbrRefresh"));
    });
    connect(item("mnuGoHome"), &QAction::triggered, this, [this] {
        restoreBrowserView();
        dispatch(QStringLiteral("tbrHome"));
    });
    connect(item("mnuGoExit"), &QAction::triggered, this, &frmWebBrowser::closeWindow);
    connect(item("mnuFileFavoritesList"), &QAction::triggered, this, [this] { showLinksBar(false); });

    QMenu *options = findChild<QMenu *>(QStringLiteral("mnuOptions"), Qt::FindDirectChildrenOnly);
    connect(options, &QMenu::aboutToShow, this,
            [this] { item("mnuOptionsToolbar")->setChecked(m_webToolbar->isVisibleTo(this)); });
    connect(item("mnuOptionsToolbar"), &QAction::triggered, this, &frmWebBrowser::toggleToolbar);

    for (const SearchEngine &engine : SearchEngines::all()) {
        const QString name = QLatin1String(engine.itemName);
        connect(item(engine.itemName), &QAction::triggered, this, [this, name] { searchWith(name); });
    }
    connect(item("mnuFileOpen"), &QAction::triggered, this, &frmWebBrowser::openHtmlFile);
    connect(item("mnuFileChange"), &QAction::triggered, this, &frmWebBrowser::changeBackgroundColor);
    connect(item("mnuLinksDisplayCurrHTMLDoc"), &QAction::triggered, m_source, &PageSourceView::showCurrentHtml);
    connect(item("mnuLinksListLinks"), &QAction::triggered, this, &frmWebBrowser::listLinks);
    connect(item("mnuLinksDisplayLinkHTMLDoc"), &QAction::triggered, m_source, &PageSourceView::showLinkHtml);
    connect(item("mnuLinksPrintHTMLdoc"), &QAction::triggered, m_source, &PageSourceView::print);
    connect(item("mnuLinksSaveHTMLdoc"), &QAction::triggered, m_source, &PageSourceView::save);
    connect(item("mnuLinksRestoreWebBrowser"), &QAction::triggered, this, &frmWebBrowser::restoreBrowserView);
}

void frmWebBrowser::load(Start start)
{
    item("mnuOptionsToolbar")->setChecked(true);
    QFile favourites(favoritesPath());
    if (favourites.open(QIODevice::ReadWrite))
        favourites.close();
    show();
    resizeLayout();
    m_timer1->setInterval(TimerIntervalMs);
    m_source->sourceText()->hide();
    m_ctlWebBrowser->show();
    showLinksBar(true);
    enableBrowserCommands(true);
    m_picAddressContainer->showHistory();
    if (start == Start::Home) {
        item("mnuGoHome")->trigger();
        return;
    }
    m_timer1->start();
    m_webToolbar->setProgress(ProgressWorking);
}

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
    m_source->linksBar()->resize(m_favorites->width(), m_source->linksBar()->height());
}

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
    m_source->sourceText()->resize(m_ctlWebBrowser->size());
}

void frmWebBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBars();
    resizeLayout();
}

void frmWebBrowser::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, windowIcon().pixmap(32, 32));
}

void frmWebBrowser::closeEvent(QCloseEvent *event)
{
    MousePointer::showNormal();
    m_ctlInet->cancel();
    QWidget::closeEvent(event);
}

bool frmWebBrowser::event(QEvent *event)
{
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
    m_favorites->reload();
}

QString frmWebBrowser::favoritesPath() const
{
    return m_favorites->path();
}

void frmWebBrowser::dispatch(const QString &key)
{
    m_timer1->start();
    m_webToolbar->setProgress(ProgressWorking);
    switch (browserCommandForKey(key)) {
    case BrowserCommand::Back:
        m_ctlWebBrowser->goBack();
        break;
    case BrowserCommand::Forward:
        m_ctlWebBrowser->goForward();
        break;
    case BrowserCommand::Stop:
        stopCommand();
        break;
    case BrowserCommand::Refresh:
        m_ctlWebBrowser->refresh();
        break;
    case BrowserCommand::Home:
        m_ctlWebBrowser->goHome();
        break;
    case BrowserCommand::Search:
        m_ctlWebBrowser->goSearch();
        break;
    case BrowserCommand::FavoritesList:
        showLinksBar(false);
        break;
    case BrowserCommand::DisplayCurrentHtml:
        m_source->showCurrentHtml();
        break;
    case BrowserCommand::ListLinks:
        listLinks();
        break;
    case BrowserCommand::DisplayLinkHtml:
        m_source->showLinkHtml();
        break;
    case BrowserCommand::PrintHtml:
        m_source->print();
        break;
    case BrowserCommand::SaveHtml:
        m_source->save();
        break;
    case BrowserCommand::RestoreWebBrowser:
        restoreBrowserView();
        break;
    case BrowserCommand::Inbox:
        openMailFolder(MailClient::Folder::Inbox);
        break;
    case BrowserCommand::Outbox:
        openMailFolder(MailClient::Folder::Outbox);
        break;
    case BrowserCommand::Contacts:
        openMailFolder(MailClient::Folder::Contacts);
        break;
    case BrowserCommand::None:
        break;
    }
}

void frmWebBrowser::stopCommand()
{
    m_webToolbar->setProgress(0);
    m_timer1->stop();
    m_ctlWebBrowser->stop();
    showCaption();
}

void frmWebBrowser::addressCommand()
{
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
    m_lastAddressWasNew = m_picAddressContainer->noteLocation(m_ctlWebBrowser->locationUrl());
}

void frmWebBrowser::onDownloadComplete()
{
    showCaption();
}

void frmWebBrowser::onTimer()
{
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
    setWindowTitle(status.isEmpty() ? m_ctlWebBrowser->locationName() : status);
}

void frmWebBrowser::showDownloadProgress(qint64 received, qint64 total)
{
    m_webToolbar->setProgress(total > 0 ? int(received * 100 / total) : 0);
}

void frmWebBrowser::enableBrowserCommands(bool enabled)
{
    MousePointer::showBusy();
    for (const char *name : {"mnuGo", "mnuFile", "mnuCopy"})
        findChild<QMenu *>(QLatin1String(name), Qt::FindDirectChildrenOnly)->setEnabled(enabled);
    m_webToolbar->enablePageButtons(enabled);
    for (const char *name : {"mnuLinksPrintHTMLdoc", "mnuLinksSaveHTMLdoc"})
        item(name)->setEnabled(!enabled);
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
    const int shift = Units::toPixels(ToolbarHeight);
    if (item("mnuOptionsToolbar")->isChecked()) {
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
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void frmWebBrowser::errMsgProc(const QString &mMsg, const Failure &failure)
{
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
    if (m_cboAddress->currentText().isEmpty())
        showMessage(QStringLiteral("No hay/direcciones todavía"));
    else
        m_source->listLinks();
}

void frmWebBrowser::openHtmlFile()
{
    m_cmdOpen->setFilter(QStringLiteral("Html Files (*.html)|*.html;*.htm|"));
    if (m_cmdOpen->showOpen() && !m_cmdOpen->fileName().isEmpty())
        m_ctlWebBrowser->navigate(m_cmdOpen->fileName());
}

void frmWebBrowser::searchWith(const QString &itemName)
{
    const SearchEngine *engine = SearchEngines::byItemName(itemName);
    if (!engine)
        return;
    QString words;
    if (engine->prompt) {
        QInputDialog input(this);
        input.setWindowTitle(QLatin1String(SearchEngines::InputTitle));
        input.setLabelText(QString::fromUtf8(engine->prompt));
        input.setTextValue(QString());
        if (input.exec() == QDialog::Accepted)
            words = input.textValue();
    }
    m_ctlWebBrowser->navigate(engine->address(words));
}

void frmWebBrowser::openMailFolder(MailClient::Folder folder)
{
    if (const std::optional<MailClient::Failure> failure = MailClient::openFolder(folder))
        errMsgProc(QStringLiteral("OutlookLogon"), {failure->number, failure->description});
}

void frmWebBrowser::changeBackgroundColor()
{
    if (!m_cmdOpen->showColor())
        return;
    const QColor color = m_cmdOpen->color();
    Forms::setBackground(this, color);
    BackgroundColor::save(AppPaths::besideProgram(QLatin1String(BackgroundColor::FileName)), color);
}
