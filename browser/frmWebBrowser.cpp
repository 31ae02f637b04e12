#include "browser/frmWebBrowser.h"

#include "browser/BrowserCommand.h"
#include "browser/BackgroundColor.h"
#include "browser/BrowserLayout.h"
#include "browser/FavoritesFile.h"
#include "browser/RecentUrls.h"
#include "browser/SearchEngines.h"
#include "platform/Accessibility.h"
#include "platform/AppPaths.h"
#include "platform/CommonDialog.h"
#include "platform/DefaultPrinter.h"
#include "platform/Forms.h"
#include "platform/MailClient.h"
#include "platform/MousePointer.h"
#include "platform/NetworkTransfer.h"
#include "platform/RichTextBox.h"
#include "platform/Units.h"
#include "platform/WebEngineBrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

namespace {

// Design places and heights, in twips.
constexpr int ToolbarHeight = 360;
constexpr int AddressBarHeight = 435;
constexpr int FavouritesStripHeight = 525;
constexpr int BrowserLeft = 60;
constexpr int BrowserTop = 1350;

const QColor ListBlue(192, 192, 255);
const QColor ListYellow(255, 255, 192);
const QColor ButtonGrey(192, 192, 192);

struct ToolbarButton
{
    const char *key; // nullptr for a separator
    const char *tooltip = nullptr;
};

const ToolbarButton ToolbarButtons[] = {
    {"tbrBack", "Atrás"},
    {"tbrForward", "Adelante"},
    {"tbrStop", "Parar"},
    {"tbrRefresh", "Recargar"},
    {"tbrHome", "Página Principal"},
    {nullptr},
    {"tbrSearch", "Buscar"},
    {"tbrFavoritesList", "Mostrar lista de Favoritos"},
    {nullptr},
    {"tbrPrintDesktop", "Imprimir Escritorio"},
    {"tbrCapDesktop", "Capturar Escritorio para archivo"},
    {nullptr},
    {"tbrInbox", "Bandeja de Entrada"},
    {"tbrOutbox", "Bandeja de salida"},
    {"tbrContacts", "Contactos"},
    {nullptr},
    {"tbrDisplayCurrHTMLDoc", "Mostrar documento HTML"},
    {"tbrListLinks", "Lista de Enlaces"},
    {"tbrDisplayLinkHTMLDoc", "Mostrar documento HTML "},
    {"tbrPrintHTMLDoc", "Imprimir doc HTML mostrado"},
    {"tbrSaveHTMLDoc", "Guardar doc HTML mostrado"},
    {"tbrRestoreWebBrowser", "Restaurar Orvane Internet Searcher"},
    {nullptr},
};

// Enabled in browser view only; the print and save buttons the other way round.
const char *const BrowserViewButtons[] = {"tbrBack", "tbrForward", "tbrStop", "tbrHome", "tbrRefresh",
                                          "tbrSearch", "tbrFavoritesList", "tbrPrintDesktop", "tbrCapDesktop"};
const char *const SourceViewButtons[] = {"tbrPrintHTMLDoc", "tbrSaveHTMLDoc"};

struct MenuItem
{
    const char *name;
    const char *caption; // nullptr for a separator line
};

struct Menu
{
    const char *name;
    const char *caption;
    std::initializer_list<MenuItem> items;
};

const Menu Menus[] = {
    {"mnuGo", "&Ir",
     {{"mnuGoBack", "&Atrás"},
      {"mnuGoForward", "&Adelante"},
      {"mnuGosep1", nullptr},
      {"mnuGoStop", "&Parar"},
      {"mnuGoRefresh", "&Recargar"},
      {"mnuGosep2", nullptr},
      {"mnuGoHome", "Pá&gina Principal"},
      {"mnuGosep3", nullptr},
      {"mnuGoExit", "&Salir"}}},
    {"mnuFile", "A&rchivo",
     {{"mnuFileOpen", "Abrir"},
      {"mnuFileChange", "Ca&mbiar Color de Fondo"},
      {"mnuFileSearch", "&Buscar"},
      {"mnuFileSep1", nullptr},
      {"mnuFileFavoritesList", "&Lista de Favoritos"},
      {"mnuFileSep2", nullptr},
      {"mnuURLHistory(0)", "Historial URL"},
      {"mnuURLHistory(1)", "URL1"},
      {"mnuURLHistory(2)", "URL2"},
      {"mnuURLHistory(3)", "URL3"},
      {"mnuURLHistory(4)", "URL4"},
      {"mnuURLHistory(5)", "URL5"},
      {"mnuURLHistory(6)", "URL6"},
      {"mnuURLHistory(7)", "URL7"},
      {"mnuURLHistory(8)", "URL8"},
      {"mnuURLHistory(9)", "URL9"}}},
    {"mnuOptions", "&Opciones",
     {{"mnuOptionsToolbar", "&Barra de herramientas"},
      {"mnuOptionsStatusbar", "Barra &de Estado"}}},
    {"mnuSearch", "B&uscadores",
     {{"mnuSearchAltavista", "Altavista"},
      {"mnuSearchAsta", "Astalavista"},
      {"mnuSearchDogpile", "Dogpile"},
      {"mnuSearchExcite", "Excite"},
      {"mnuSearchGoogle", "Google"},
      {"mnuSearchHotbot", "HotBot"},
      {"mnuSearchInfoseek", "Infoseek"},
      {"mnuSearchLycos", "Lycos"},
      {"mnuSearchNlight", "Northern Light"},
      {"mnuSearchPp", "Sanuvela"},
      {"mnuSearchYahoo", "Yahoo"}}},
    {"mnuCopy", "&Copiar",
     {{"mnuCopyPrintDesktop", "I&mprimir Escritorio"},
      {"mnuCopysep1", nullptr},
      {"mnuCopyCapDeskTop", "&Capturar escritorio "},
      {"mnuCopysep2", nullptr},
      {"mnuCopySaveDesktopFromClip", "Guardar &escritorio"},
      {"mnuCopySaveTextFromClip", "Guardar &texto "}}},
    {"mnuMail", "&Correo",
     {{"mnuMailInbox", "Bande&ja de Entrada"},
      {"mnuMailOutbox", "&Bandeja de Salida"},
      {"mnuMailContacts", "&Contactos"}}},
    {"mnuLinks", "&Enlaces",
     {{"mnuLinksDisplayCurrHTMLDoc", "Mostrar doc HTML "},
      {"mnuLinksep1", nullptr},
      {"mnuLinksListLinks", "&Lista de enlaces"},
      {"mnuLinksDisplayLinkHTMLDoc", "&Mostrar Enlace"},
      {"mnuLinksep2", nullptr},
      {"mnuLinksPrintHTMLdoc", "&Imprimir doc HTML"},
      {"mnuLinksSaveHTMLdoc", "&Guardar doc HTML doc"},
      {"mnuLinksep3", nullptr},
      {"mnuLinksRestoreWebBrowser", "&Restaurar Orvane Searcher"}}},
};

// Menu items that run the dispatcher exactly as their toolbar button does.
const struct
{
    const char *item;
    const char *key;
} DispatchedItems[] = {
    {"mnuGoBack", "tbrBack"},
    {"mnuGoForward", "tbrForward"},
    {"mnuGoStop", "tbrStop"},
    {"mnuFileSearch", "tbrSearch"},
    {"mnuMailInbox", "tbrInbox"},
    {"mnuMailOutbox", "tbrOutbox"},
    {"mnuMailContacts", "tbrContacts"},
};

QIcon browserImage(const QString &name)
{
    return QIcon(QStringLiteral(":/browser/%1.png").arg(name));
}

// A label at its design place, widened when this system's font needs more room.
QLabel *placedLabel(QWidget *parent, const QString &name, const QString &text, int left, int top, int width,
                    int height)
{
    QLabel *label = Forms::label(parent, name, text);
    Forms::setFont(label, QStringLiteral("MS Sans Serif"), 8.25);
    Forms::place(label, left, top, width, height);
    label->resize(qMax(label->width(), label->sizeHint().width()), qMax(label->height(), label->sizeHint().height()));
    return label;
}

void setListBackground(QComboBox *list, const QColor &color)
{
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    list->setPalette(pal);
}

QWidget *pictureBox(QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAutoFillBackground(true);
    return box;
}

} // namespace

frmWebBrowser::frmWebBrowser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    setWindowTitle(QLatin1String(Caption));
    setWindowIcon(QIcon(QStringLiteral(":/browser/frmWebBrowser-32.png")));
    Forms::resizeTwips(this, 11880, 6315);
    Forms::setBackground(this, palette().color(QPalette::Inactive, QPalette::Mid));

    m_favoritesPath = AppPaths::besideProgram(QStringLiteral("Favorites.txt"));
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

    m_text1 = new RichTextBox(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAcceptRichText(false);
    Forms::place(m_text1, 30, BrowserTop, 5385, 2985);

    m_ctlWebBrowser = new WebEngineBrowser(this);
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
    createFavouritesStrip();
    createToolbar();
    layoutBars();
}

void frmWebBrowser::createToolbar()
{
    m_webToolbar = new QToolBar(this);
    m_webToolbar->setObjectName(QStringLiteral("WebToolbar"));
    m_webToolbar->setMovable(false);
    m_webToolbar->setFloatable(false);
    m_webToolbar->setIconSize(QSize(16, 16));
    m_webToolbar->setAutoFillBackground(true);
    for (const ToolbarButton &button : ToolbarButtons) {
        if (!button.key) {
            m_webToolbar->addSeparator();
            continue;
        }
        const QString key = QLatin1String(button.key);
        QAction *action = m_webToolbar->addAction(browserImage(key), QString());
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(button.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { dispatch(key); });
    }

    Accessibility::nameToolbarButtons(m_webToolbar);

    m_tbrProgress = new QProgressBar(m_webToolbar);
    m_tbrProgress->setObjectName(QStringLiteral("tbrProgress"));
    m_tbrProgress->setRange(0, 100);
    m_tbrProgress->setValue(0);
    m_tbrProgress->setTextVisible(false);
    Forms::place(m_tbrProgress, 9840, 60, 1470, 195);

    m_picAnimation = new QLabel(m_webToolbar);
    m_picAnimation->setObjectName(QStringLiteral("picAnimation"));
    m_picAnimation->setPixmap(browserImage(QStringLiteral("picAnimation")).pixmap(16, 16));
    m_picAnimation->setAlignment(Qt::AlignCenter);
    m_picAnimation->setToolTip(QStringLiteral("Restaurar Orvane Internet Searcher"));
    m_picAnimation->setBackgroundRole(QPalette::Button);
    m_picAnimation->setAutoFillBackground(true);
    m_picAnimation->installEventFilter(this);
    Forms::place(m_picAnimation, 11550, 30, 285, 285);
}

void frmWebBrowser::createAddressBar()
{
    m_picAddressContainer = pictureBox(this, QStringLiteral("picAddressContainer"));

    m_cboAddress = new QComboBox(m_picAddressContainer);
    m_cboAddress->setObjectName(QStringLiteral("cboAddress"));
    m_cboAddress->setEditable(true);
    // The list is kept by the navigation events; typing only edits the text.
    m_cboAddress->setInsertPolicy(QComboBox::NoInsert);
    m_cboAddress->setCompleter(nullptr);
    // Keys reach the focused combo box, which passes them to its line edit
    // by a direct call that no filter on the line edit would see.
    m_cboAddress->installEventFilter(this);
    setListBackground(m_cboAddress, ListBlue);
    Forms::place(m_cboAddress, 960, 30, 5145, 315);
    connect(m_cboAddress, &QComboBox::activated, this, &frmWebBrowser::addressCommand);

    placedLabel(m_picAddressContainer, QStringLiteral("lblAddress"), QStringLiteral("Dirección:"), 60, 90, 825, 165)
        ->setBuddy(m_cboAddress);
}

void frmWebBrowser::createFavouritesStrip()
{
    m_picFavouritesListContainer = pictureBox(this, QStringLiteral("picFavouritesListContainer"));
    QWidget *strip = m_picFavouritesListContainer;

    const auto pictureButton = [this, strip](int index, int left, const char *name, double points, const char *tooltip) {
        QWidget *holder = pictureBox(strip, QStringLiteral("pic1(%1)").arg(index));
        Forms::place(holder, left, 60, 285, 345);
        auto *button = new QPushButton(holder);
        button->setObjectName(QLatin1String(name));
        button->setIcon(browserImage(QLatin1String(name)));
        button->setToolTip(QString::fromUtf8(tooltip));
        Forms::setFont(button, QStringLiteral("MS Sans Serif"), points, true);
        QPalette pal = button->palette();
        pal.setColor(QPalette::Button, ButtonGrey);
        button->setPalette(pal);
        Forms::place(button, 0, 0, 225, 285);
        button->setIconSize(QSize(button->width() - 2, button->width() - 2));
        connect(button, &QPushButton::clicked, this, [this, name] { favoriteButtonClicked(name); });
        return holder;
    };
    pictureButton(3, 2640, "cmdExitFavoritesList", 8.25, "Salir de la lista de Favoritos");
    pictureButton(2, 2310, "cmdDeleteFavorite", 12, "Quitar de la lista");
    pictureButton(1, 1980, "cmdAddFavorite", 8.25, "Agregar a la lista de favoritos");
    m_cboFavoritesList = new QComboBox(strip);
    m_cboFavoritesList->setObjectName(QStringLiteral("cboFavoritesList"));
    setListBackground(m_cboFavoritesList, ListYellow);
    Forms::place(m_cboFavoritesList, 3060, 60, 7485, 315);
    Forms::setBackground(pictureButton(0, 1650, "cmdSelectFavorite", 8.25, "Seleccionar favorito "), Qt::white);
    QLabel *lblFavorites =
        placedLabel(strip, QStringLiteral("lblFavorites"), QStringLiteral("Favoritos:"), 600, 150, 825, 165);
    Forms::setTextColor(lblFavorites, QColor(255, 0, 0));

    // The links bar lies on top of the favourites controls.
    m_picLinksListContainer = pictureBox(strip, QStringLiteral("picLinksListContainer"));
    Forms::setBackground(m_picLinksListContainer, palette().color(QPalette::Inactive, QPalette::Mid));
    Forms::setTextColor(m_picLinksListContainer, palette().color(QPalette::WindowText));
    Forms::place(m_picLinksListContainer, 0, BrowserLayout::LinksBarTop, 11880, BrowserLayout::LinksBarHeight);
    m_cboLinksList = new QComboBox(m_picLinksListContainer);
    m_cboLinksList->setObjectName(QStringLiteral("cboLinksList"));
    m_cboLinksList->setEditable(true);
    m_cboLinksList->setInsertPolicy(QComboBox::NoInsert);
    m_cboLinksList->setCompleter(nullptr);
    setListBackground(m_cboLinksList, ListBlue);
    Forms::place(m_cboLinksList, BrowserLayout::LinksListLeft, 60, 5115, 315);
    QLabel *lblLinks = placedLabel(m_picLinksListContainer, QStringLiteral("lblLinks"), QStringLiteral("Enlaces:"), 60,
                                   120, 825, 165);
    Forms::setTextColor(lblLinks, QColor(0, 0, 128));
}

void frmWebBrowser::createMenus()
{
    for (const Menu &entry : Menus) {
        auto *menu = new QMenu(QString::fromUtf8(entry.caption), this);
        menu->setObjectName(QLatin1String(entry.name));
        for (const MenuItem &menuItem : entry.items) {
            QAction *action = menuItem.caption ? menu->addAction(QString::fromUtf8(menuItem.caption))
                                               : menu->addSeparator();
            action->setParent(this);
            action->setObjectName(QLatin1String(menuItem.name));
        }
        m_menus.append(menu);
    }
    for (int i = 0; i < RecentUrls::Size; ++i)
        historyItem(i)->setVisible(false);
    QAction *toolbarItem = item("mnuOptionsToolbar");
    toolbarItem->setCheckable(true);
}

QAction *frmWebBrowser::item(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QAction *frmWebBrowser::historyItem(int index) const
{
    return findChild<QAction *>(QStringLiteral("mnuURLHistory(%1)").arg(index), Qt::FindDirectChildrenOnly);
}

void frmWebBrowser::connectMenus()
{
    for (const auto &entry : DispatchedItems) {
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

    for (int i = 0; i < RecentUrls::Size; ++i)
        connect(historyItem(i), &QAction::triggered, this, [this, i] { chooseRecentUrl(i); });

    for (const SearchEngine &engine : SearchEngines::all()) {
        const QString name = QLatin1String(engine.itemName);
        connect(item(engine.itemName), &QAction::triggered, this, [this, name] { searchWith(name); });
    }
    connect(item("mnuFileOpen"), &QAction::triggered, this, &frmWebBrowser::openHtmlFile);
    connect(item("mnuFileChange"), &QAction::triggered, this, &frmWebBrowser::changeBackgroundColor);
    connect(item("mnuLinksDisplayCurrHTMLDoc"), &QAction::triggered, this, &frmWebBrowser::showCurrentHtml);
    connect(item("mnuLinksListLinks"), &QAction::triggered, this, &frmWebBrowser::listLinks);
    connect(item("mnuLinksDisplayLinkHTMLDoc"), &QAction::triggered, this, &frmWebBrowser::showLinkHtml);
    connect(item("mnuLinksPrintHTMLdoc"), &QAction::triggered, this, &frmWebBrowser::printHtml);
    connect(item("mnuLinksSaveHTMLdoc"), &QAction::triggered, this, &frmWebBrowser::saveHtml);
    connect(item("mnuLinksRestoreWebBrowser"), &QAction::triggered, this, &frmWebBrowser::restoreBrowserView);
}

void frmWebBrowser::load(Start start)
{
    item("mnuOptionsToolbar")->setChecked(true);
    QFile favourites(m_favoritesPath);
    if (favourites.open(QIODevice::ReadWrite))
        favourites.close();
    show();
    resizeLayout();
    m_timer1->setInterval(TimerIntervalMs);
    m_text1->hide();
    m_ctlWebBrowser->show();
    showLinksBar(true);
    enableBrowserCommands(true);
    readRecentUrls();
    if (start == Start::Home) {
        item("mnuGoHome")->trigger();
        return;
    }
    m_timer1->start();
    m_tbrProgress->setValue(ProgressWorking);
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
    placeBar(m_picFavouritesListContainer, FavouritesStripHeight);
    m_picLinksListContainer->resize(m_picFavouritesListContainer->width(), m_picLinksListContainer->height());
}

void frmWebBrowser::resizeLayout()
{
    const BrowserLayout layout = BrowserLayout::forInnerSize(Units::toTwips(width()), Units::toTwips(height()));
    if (layout.addressWidth)
        m_cboAddress->resize(Units::toPixels(*layout.addressWidth), m_cboAddress->height());
    if (layout.linksListWidth)
        m_cboLinksList->resize(Units::toPixels(*layout.linksListWidth), m_cboLinksList->height());
    if (layout.browserWidth)
        m_ctlWebBrowser->resize(Units::toPixels(*layout.browserWidth), m_ctlWebBrowser->height());
    if (layout.browserHeight)
        m_ctlWebBrowser->resize(m_ctlWebBrowser->width(), Units::toPixels(*layout.browserHeight));
    m_text1->resize(m_ctlWebBrowser->size());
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

bool frmWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cboAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addressCommand();
            return true;
        }
    } else if (watched == m_picAnimation && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_picAnimation->rect().contains(mouse->position().toPoint()))
            restoreBrowserView();
    }
    return QWidget::eventFilter(watched, event);
}

void frmWebBrowser::onActivated()
{
    loadFavorites();
}

void frmWebBrowser::favoriteButtonClicked(const char *name)
{
    const QLatin1String button(name);
    if (button == QLatin1String("cmdAddFavorite"))
        addFavorite();
    else if (button == QLatin1String("cmdDeleteFavorite"))
        deleteFavorite();
    else if (button == QLatin1String("cmdSelectFavorite"))
        selectFavorite();
    else
        exitFavoritesList();
}

void frmWebBrowser::dispatch(const QString &key)
{
    m_timer1->start();
    m_tbrProgress->setValue(ProgressWorking);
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
        showCurrentHtml();
        break;
    case BrowserCommand::ListLinks:
        listLinks();
        break;
    case BrowserCommand::DisplayLinkHtml:
        showLinkHtml();
        break;
    case BrowserCommand::PrintHtml:
        printHtml();
        break;
    case BrowserCommand::SaveHtml:
        saveHtml();
        break;
    case BrowserCommand::RestoreWebBrowser:
        restoreBrowserView();
        break;
    case BrowserCommand::Inbox:
        openMailFolder(QStringLiteral("Inbox"));
        break;
    case BrowserCommand::Outbox:
        openMailFolder(QStringLiteral("Outbox"));
        break;
    case BrowserCommand::Contacts:
        openMailFolder(QStringLiteral("Contacts"));
        break;
    case BrowserCommand::None:
        break;
    }
}

void frmWebBrowser::stopCommand()
{
    m_tbrProgress->setValue(0);
    m_timer1->stop();
    m_ctlWebBrowser->stop();
    showCaption();
}

void frmWebBrowser::addressCommand()
{
    m_cboLinksList->clear();
    const QString address = m_cboAddress->currentText();
    goToAddress(address);
    // The flag still describes the navigation that completed before this one.
    if (m_lastAddressWasNew)
        return;
    RecentUrls::write(address);
    readRecentUrls();
    m_ctlWebBrowser->setFocus();
}

void frmWebBrowser::goToAddress(const QString &address)
{
    MousePointer::showBusy();
    if (!address.isEmpty()) {
        m_cboLinksList->clear();
        restoreBrowserView();
        m_timer1->start();
        m_ctlWebBrowser->navigate(address);
    }
    MousePointer::showNormal();
}

void frmWebBrowser::onNavigateComplete()
{
    showCaption();
    const QString location = m_ctlWebBrowser->locationUrl();
    const int found = m_cboAddress->findText(location, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_cboAddress->removeItem(found);
    m_lastAddressWasNew = found < 0;
    m_cboAddress->insertItem(0, location);
    m_cboAddress->setCurrentIndex(0);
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
        m_tbrProgress->setValue(0);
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
    m_tbrProgress->setValue(total > 0 ? int(received * 100 / total) : 0);
}

void frmWebBrowser::enableBrowserCommands(bool enabled)
{
    MousePointer::showBusy();
    for (const char *name : {"mnuGo", "mnuFile", "mnuCopy"})
        findChild<QMenu *>(QLatin1String(name), Qt::FindDirectChildrenOnly)->setEnabled(enabled);
    for (const char *key : BrowserViewButtons)
        m_webToolbar->findChild<QAction *>(QLatin1String(key))->setEnabled(enabled);
    for (const char *name : {"mnuLinksPrintHTMLdoc", "mnuLinksSaveHTMLdoc"})
        item(name)->setEnabled(!enabled);
    for (const char *key : SourceViewButtons)
        m_webToolbar->findChild<QAction *>(QLatin1String(key))->setEnabled(!enabled);
    MousePointer::showNormal();
}

bool frmWebBrowser::isSourceView() const
{
    return m_ctlWebBrowser->isHidden();
}

void frmWebBrowser::restoreBrowserView()
{
    if (!m_ctlWebBrowser->isHidden()) {
        m_text1->hide();
        return;
    }
    showLinksBar(true);
    m_text1->clear();
    m_text1->hide();
    m_ctlWebBrowser->show();
    enableBrowserCommands(true);
}

void frmWebBrowser::showLinksBar(bool show)
{
    m_picLinksListContainer->setVisible(show);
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

void frmWebBrowser::showCurrentHtml()
{
    MousePointer::showBusy();
    showLinksBar(true);
    m_text1->clear();
    showSourceText(m_ctlWebBrowser->bodyInnerHtml().value_or(QString()));
    MousePointer::showNormal();
}

void frmWebBrowser::showSourceText(const QString &text)
{
    m_text1->setPlainText(text);
    m_ctlWebBrowser->hide();
    m_text1->show();
    enableBrowserCommands(false);
    m_text1->setFocus();
}

void frmWebBrowser::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QLatin1String(ApplicationTitle), text, QMessageBox::Ok, this);
    box.exec();
}

void frmWebBrowser::readRecentUrls()
{
    const std::optional<QStringList> addresses = RecentUrls::read();
    if (!addresses)
        return;
    for (int i = 0; i < addresses->size() && i < RecentUrls::Size; ++i) {
        historyItem(0)->setVisible(true);
        historyItem(i)->setText(addresses->at(i));
        historyItem(i)->setVisible(true);
    }
}

void frmWebBrowser::chooseRecentUrl(int index)
{
    m_cboAddress->setEditText(historyItem(index)->text());
    m_cboAddress->setFocus();
}

void frmWebBrowser::listLinks()
{
    if (m_cboAddress->currentText().isEmpty()) {
        showMessage(QStringLiteral("No hay/direcciones todavía"));
        return;
    }
    MousePointer::showBusy();
    m_ctlWebBrowser->show();
    m_text1->hide();
    showLinksBar(true);
    m_cboLinksList->clear();
    m_cboLinksList->addItems(m_ctlWebBrowser->links().mid(0, MaxListedLinks));
    MousePointer::showNormal();
    if (m_cboLinksList->count() > 0) {
        m_cboLinksList->setCurrentIndex(0);
        m_ctlWebBrowser->setFocus();
    } else {
        showMessage(QStringLiteral("No hay enlaces"));
    }
}

void frmWebBrowser::showLinkHtml()
{
    const QString address = m_cboLinksList->currentText();
    if (address.isEmpty()) {
        showMessage(QStringLiteral("Todavía no ha listado enlaces"));
        return;
    }
    MousePointer::showBusy();
    showLinksBar(true);
    m_text1->clear();
    showSourceText(m_ctlInet->openUrl(address).value_or(QString()));
    MousePointer::showNormal();
}

void frmWebBrowser::printHtml()
{
    if (m_cboLinksList->count() == 0) {
        showMessage(QStringLiteral("Todavía no hay documentos HTML"));
        return;
    }
    if (m_text1->toPlainText().isEmpty()) {
        showMessage(QStringLiteral("Todavía no tiene documentos HTML o el documento HTML está vacío"));
        return;
    }
    const std::unique_ptr<QPrinter> printer = DefaultPrinter::create();
    const QString failure = DefaultPrinter::printSelection(m_text1, printer.get());
    if (!failure.isEmpty())
        errMsgProc(QStringLiteral("mnuLinkPrintHTMLDoc_Click"), {PrinterErrorNumber, failure});
}

void frmWebBrowser::saveHtml()
{
    if (m_cboLinksList->count() == 0)
        showMessage(QStringLiteral("No HTML document yet"));
    else if (m_text1->toPlainText().isEmpty())
        showMessage(QStringLiteral("Todavía no tiene documentos HTML o el documento HTML está vacío"));
}

void frmWebBrowser::openHtmlFile()
{
    m_cmdOpen->setFilter(QStringLiteral("Html Files (*.html)|*.html;*.htm|"));
    if (m_cmdOpen->showOpen() && !m_cmdOpen->fileName().isEmpty())
        m_ctlWebBrowser->navigate(m_cmdOpen->fileName());
}

void frmWebBrowser::loadFavorites()
{
    m_cboFavoritesList->clear();
    m_cboFavoritesList->addItems(FavoritesFile::read(m_favoritesPath).value_or(QStringList()));
    if (m_cboFavoritesList->count() > 0)
        m_cboFavoritesList->setCurrentIndex(0);
}

QStringList frmWebBrowser::favoriteEntries() const
{
    QStringList entries;
    for (int i = 0; i < m_cboFavoritesList->count(); ++i)
        entries.append(m_cboFavoritesList->itemText(i));
    return entries;
}

void frmWebBrowser::addFavorite()
{
    MousePointer::showBusy();
    m_text1->clear();
    const FavoritesFile::AddResult result =
        FavoritesFile::add(m_favoritesPath, m_cboAddress->currentText(), favoriteEntries());
    MousePointer::showNormal();
    switch (result) {
    case FavoritesFile::AddResult::AlreadyListed:
        showMessage(QStringLiteral("La Lista de Favoritos ya tiene esta dirección"));
        return;
    case FavoritesFile::AddResult::Failed:
        showMessage(QStringLiteral("No se pudo guardar la Lista de Favoritos en %1").arg(m_favoritesPath));
        return;
    case FavoritesFile::AddResult::Added:
        break;
    }
    loadFavorites();
    m_ctlWebBrowser->setFocus();
}

void frmWebBrowser::deleteFavorite()
{
    if (m_cboFavoritesList->count() == 0) {
        showMessage(QStringLiteral("Aún no hay direcciones en la Lista de Favoritos"));
        return;
    }
    MousePointer::showBusy();
    m_cboFavoritesList->removeItem(m_cboFavoritesList->currentIndex());
    QCoreApplication::processEvents();
    const bool written = FavoritesFile::writeAfterDelete(m_favoritesPath, favoriteEntries());
    if (m_cboFavoritesList->count() > 0)
        m_cboFavoritesList->setCurrentIndex(0);
    m_ctlWebBrowser->setFocus();
    MousePointer::showNormal();
    if (!written)
        showMessage(QStringLiteral("No se pudo guardar la Lista de Favoritos en %1").arg(m_favoritesPath));
}

void frmWebBrowser::selectFavorite()
{
    if (m_cboFavoritesList->count() == 0) {
        showMessage(QStringLiteral("No entry in Favorites List yet"));
        return;
    }
    m_cboAddress->setEditText(m_cboFavoritesList->currentText());
    m_cboAddress->setFocus();
}

void frmWebBrowser::exitFavoritesList()
{
    showLinksBar(true);
    m_ctlWebBrowser->setFocus();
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

void frmWebBrowser::openMailFolder(const QString &folder)
{
    const QString upper = folder.toUpper();
    MailClient::Folder target = MailClient::Folder::Inbox;
    if (upper == QLatin1String("OUTBOX"))
        target = MailClient::Folder::Outbox;
    else if (upper == QLatin1String("CONTACTS"))
        target = MailClient::Folder::Contacts;
    if (const std::optional<MailClient::Failure> failure = MailClient::openFolder(target))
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
