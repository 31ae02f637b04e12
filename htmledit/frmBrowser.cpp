/*
 * A preview browser window laid out in twips. The constructor builds the address box and toolbar
 * and connects the page view's signals, and load() must then be called once to place the address
 * box and open the starting address. Pressing Enter in the address box, choosing a list entry or
 * clicking a toolbar button starts a 5 ms timer that shows "Working..." while busy() holds, then
 * the page title. navigateComplete() moves the page's address to the top of the list, and
 * m_listUpdating stops that change of index from starting another navigation.
 */
#include "htmledit/frmBrowser.h"

#include "platform/Accessibility.h"
#include "platform/Forms.h"
#include "platform/MailClient.h"
#include "platform/PngResource.h"
#include "platform/Units.h"
#include "platform/WebBrowserControl.h"
#include "platform/WebEngineModule.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

namespace {

// Twips.
constexpr int ToolBarHeight = 540;
// The address strip starts where the toolbar ends, and the page view starts below the strip: 540 +
// 675 = 1215 = ViewTop.
constexpr int AddressTop = 540;
constexpr int AddressHeight = 675;
constexpr int ViewLeft = 50;
constexpr int ViewTop = 1215;
constexpr int Margin = 100;

struct ToolbarButton
{
    const char *key;
    const char *tooltip; // nullptr: no tooltip and no image
};

// The key becomes the action's object name, which buttonClick() dispatches on, and names the image
// ":/preview/<key>.png"; the order here is the order of the buttons.
const ToolbarButton ToolbarButtons[] = {
    {"Back", "Atrás"},       {"Forward", "Adelante"},      {"Stop", "Parar"},
    {"Refresh", "Recargar"}, {"Home", "Página Principal"}, {"Search", "Buscar"},
    {"tbrInbox", nullptr},   {"tbrOutbox", nullptr},
};

} // namespace

frmBrowser::frmBrowser(WebBrowserControl *view, QWidget *parent)
    : QWidget(parent)
    , m_timTimer(new QTimer(this))
    , m_brwWebBrowser(view ? view : WebEngineModule::createBrowser())
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QLatin1String(Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    Forms::resizeTwips(this, 6540, 5130);

    m_timTimer->setObjectName(QStringLiteral("timTimer"));
    // The timer polls the page view's busy state every 5 ms until it is idle.
    m_timTimer->setInterval(5);
    connect(m_timTimer, &QTimer::timeout, this, &frmBrowser::timerTick);

    createAddressBox();
    createToolBar();

    // Reparenting puts the given or newly made view under this window, which then deletes it with
    // itself.
    m_brwWebBrowser->setParent(this);
    m_brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    Forms::place(m_brwWebBrowser, ViewLeft, ViewTop, 5393, 3734);
    connect(m_brwWebBrowser, &WebBrowserControl::downloadComplete, this, &frmBrowser::showPageTitle);
    connect(m_brwWebBrowser, &WebBrowserControl::navigateComplete2, this, &frmBrowser::navigateComplete);
    connect(m_brwWebBrowser, &WebBrowserControl::statusTextChange, this, &frmBrowser::showPageTitle);
}

void frmBrowser::createAddressBox()
{
    m_picAddress = new QWidget(this);
    m_picAddress->setObjectName(QStringLiteral("picAddress"));

    m_cboAddress = new QComboBox(m_picAddress);
    m_cboAddress->setObjectName(QStringLiteral("cboAddress"));
    m_cboAddress->setEditable(true);
    // Enter does not add typed text to the list; only load() and navigateComplete() fill it.
    m_cboAddress->setInsertPolicy(QComboBox::NoInsert);
    m_cboAddress->setCompleter(nullptr);
    // This text stays in the box when no starting address is set.
    m_cboAddress->setEditText(QStringLiteral("Combo1"));
    Forms::place(m_cboAddress, 45, 300, 3795, 315);
    // A change of the chosen entry is the box's click, whoever made it.
    connect(m_cboAddress, &QComboBox::currentIndexChanged, this, &frmBrowser::addressClick);
    // Keys reach the focused combo box, which passes them to its line edit
    // by a direct call that no filter on the line edit would see.
    m_cboAddress->installEventFilter(this);

    m_lblAddress = new QLabel(QStringLiteral("&Dirección:"), m_picAddress);
    m_lblAddress->setObjectName(QStringLiteral("lblAddress"));
    m_lblAddress->setBuddy(m_cboAddress);
    Forms::place(m_lblAddress, 45, 60, 3075, 255);
}

void frmBrowser::createToolBar()
{
    m_tbToolBar = new QToolBar(this);
    m_tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_tbToolBar->setIconSize(QSize(24, 24));
    m_tbToolBar->setMovable(false);
    m_tbToolBar->setFloatable(false);
    m_tbToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolbarButton &entry : ToolbarButtons) {
        const QString key = QLatin1String(entry.key);
        QAction *button = m_tbToolBar->addAction(QString());
        button->setObjectName(key);
        if (entry.tooltip) {
            button->setIcon(PngResource::icon(QStringLiteral(":/preview/%1.png").arg(key)));
            button->setToolTip(QString::fromUtf8(entry.tooltip));
        }
    }
    // The two mail buttons carry no image; all buttons share one size.
    const QSize buttonSize = m_tbToolBar->widgetForAction(m_tbToolBar->actions().constFirst())->sizeHint();
    // The first button has an image, so its size hint is used and forced on every button,
    // including the two without one.
    for (QAction *button : m_tbToolBar->actions())
        m_tbToolBar->widgetForAction(button)->setFixedSize(buttonSize);
    Accessibility::nameToolbarButtons(m_tbToolBar);
    // The button's object name, its key, selects the command.
    connect(m_tbToolBar, &QToolBar::actionTriggered, this,
            [this](QAction *button) { buttonClick(button->objectName()); });
}

void frmBrowser::load()
{
    show();
    m_tbToolBar->update();
    layoutControls();
    // The box goes 15 twips below the label: bottom() is the label's last pixel row, so + 1 is the
    // first row under it.
    m_cboAddress->move(Units::toPixels(ViewLeft), m_lblAddress->geometry().bottom() + 1 + Units::toPixels(15));
    if (m_startingAddress.isEmpty())
        return;
    m_cboAddress->setEditText(m_startingAddress);
    {
        // Adding the first entry selects it; that is no click on the list.
        const QSignalBlocker quiet(m_cboAddress);
        m_cboAddress->addItem(m_cboAddress->currentText());
    }
    // The timer starts before navigate() so that the busy state from the start of loading is seen.
    startBusyTimer();
    m_brwWebBrowser->navigate(m_startingAddress);
}

void frmBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void frmBrowser::layoutControls()
{
    // The toolbar and the address strip are aligned to the top: they follow
    // the window's width.
    m_tbToolBar->setGeometry(0, 0, width(), Units::toPixels(ToolBarHeight));
    m_picAddress->setGeometry(0, Units::toPixels(AddressTop), width(), Units::toPixels(AddressHeight));

    // At the starting size of 6540 by 5130 twips, the box and the view are 6440 twips wide and the
    // view is 5130 - 1215 - 100 = 3815 high.
    const int innerWidth = Units::toTwips(width());
    const int innerHeight = Units::toTwips(height());
    // A size below zero (a minimized window) is left alone, step by step.
    const int boxWidth = innerWidth - Margin;
    if (boxWidth >= 0)
        m_cboAddress->resize(Units::toPixels(boxWidth), m_cboAddress->height());
    const int viewWidth = innerWidth - Margin;
    if (viewWidth >= 0)
        m_brwWebBrowser->resize(Units::toPixels(viewWidth), m_brwWebBrowser->height());
    const int viewHeight = innerHeight - (AddressTop + AddressHeight) - Margin;
    if (viewHeight >= 0)
        m_brwWebBrowser->resize(m_brwWebBrowser->width(), Units::toPixels(viewHeight));
}

bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cboAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter opens whatever text is in the box, whether or not the list holds it, and is
            // consumed so the combo box does nothing more with it.
            addressClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmBrowser::addressClick()
{
    // navigateComplete() changes the chosen entry itself; that must not navigate again.
    if (m_listUpdating)
        return;
    startBusyTimer();
    m_brwWebBrowser->navigate(m_cboAddress->currentText());
}

void frmBrowser::startBusyTimer()
{
    m_timTimer->start();
}

void frmBrowser::timerTick()
{
    // Still loading: the timer keeps running and the caption stays "Working...".
    if (m_brwWebBrowser->busy()) {
        setWindowTitle(QLatin1String(WorkingCaption));
        return;
    }
    m_timTimer->stop();
    showPageTitle();
}

void frmBrowser::showPageTitle()
{
    // A running download names itself in the caption until it ends.
    const QString status = m_brwWebBrowser->statusText();
    setWindowTitle(status.isEmpty() ? m_brwWebBrowser->locationName() : status);
}

void frmBrowser::navigateComplete()
{
    showPageTitle();
    const QString address = m_brwWebBrowser->locationUrl();
    // The address is removed and then inserted at the top, so each address appears once, newest
    // first: with [b, a], reaching a gives [a, b].
    const int found = m_cboAddress->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // setCurrentIndex() below emits currentIndexChanged, and the flag turns the resulting
    // addressClick() into nothing.
    m_listUpdating = true;
    if (found >= 0)
        m_cboAddress->removeItem(found);
    m_cboAddress->insertItem(0, address);
    m_cboAddress->setCurrentIndex(0);
    // The page's own address replaces whatever was typed in the box.
    m_cboAddress->setEditText(address);
    m_listUpdating = false;
}

void frmBrowser::buttonClick(const QString &key)
{
    // The timer starts for every button; Stop stops it at once, and for the mail buttons the first
    // tick finds the page idle, stops it and shows the title.
    startBusyTimer();
    if (key == QLatin1String("Back"))
        m_brwWebBrowser->goBack();
    else if (key == QLatin1String("Forward"))
        m_brwWebBrowser->goForward();
    else if (key == QLatin1String("Refresh"))
        m_brwWebBrowser->refresh();
    else if (key == QLatin1String("Home"))
        m_brwWebBrowser->goHome();
    else if (key == QLatin1String("Search"))
        m_brwWebBrowser->goSearch();
    else if (key == QLatin1String("Stop")) {
        m_timTimer->stop();
        m_brwWebBrowser->stop();
        showPageTitle();
    } else if (key.compare(QLatin1String("tbrInbox"), Qt::CaseInsensitive) == 0)
        openOutlookFolder(QStringLiteral("Inbox"));
    else if (key.compare(QLatin1String("tbrOutbox"), Qt::CaseInsensitive) == 0)
        openOutlookFolder(QStringLiteral("Outbox"));
}

void frmBrowser::openOutlookFolder(const QString &folderName)
{
    // Without a mail program nothing is shown and nothing is said.
    const QString name = folderName.toUpper();
    if (name == QLatin1String("INBOX"))
        MailClient::openFolder(MailClient::Folder::Inbox);
    else if (name == QLatin1String("OUTBOX"))
        MailClient::openFolder(MailClient::Folder::Outbox);
}
