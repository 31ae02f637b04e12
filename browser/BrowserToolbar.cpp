/*
 * Builds the browser window's fixed toolbar and keeps a handle to each button so the window can
 * connect and enable them. The constructor pins the bar, adds the buttons group by group and names
 * them, then sets the progress bar and the animation picture onto it at design places.
 * enablePageButtons switches two fixed groups of buttons in opposite directions, and eventFilter
 * turns a finished left click on the picture into animationClicked.
 */
#include "browser/BrowserToolbar.h"

#include "browser/BrowserWidgets.h"
#include "platform/Accessibility.h"
#include "platform/CommandActions.h"
#include "platform/Forms.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

BrowserToolbar::BrowserToolbar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("WebToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setAutoFillBackground(true);
    addButtons();
    // Runs after addButtons, so every button it names is already on the bar.
    Accessibility::nameToolbarButtons(this);
    addProgressAndAnimation();
}

// The separators split the buttons into navigation, favourites, desktop, mail and HTML groups.
void BrowserToolbar::addButtons()
{
    m_back = addButton("tbrBack", "Atrás");
    m_forward = addButton("tbrForward", "Adelante");
    m_stop = addButton("tbrStop", "Parar");
    m_refresh = addButton("tbrRefresh", "Recargar");
    m_home = addButton("tbrHome", "Página Principal");
    addSeparator();
    m_search = addButton("tbrSearch", "Buscar");
    m_favoritesList = addButton("tbrFavoritesList", "Mostrar lista de Favoritos");
    addSeparator();
    m_printDesktop = addButton("tbrPrintDesktop", "Imprimir Escritorio");
    m_captureDesktop = addButton("tbrCapDesktop", "Capturar Escritorio para archivo");
    addSeparator();
    m_inbox = addButton("tbrInbox", "Bandeja de Entrada");
    m_outbox = addButton("tbrOutbox", "Bandeja de salida");
    m_contacts = addButton("tbrContacts", "Contactos");
    addSeparator();
    m_displayCurrentHtml = addButton("tbrDisplayCurrHTMLDoc", "Mostrar documento HTML");
    m_listLinks = addButton("tbrListLinks", "Lista de Enlaces");
    m_displayLinkHtml = addButton("tbrDisplayLinkHTMLDoc", "Mostrar documento HTML ");
    m_printHtml = addButton("tbrPrintHTMLDoc", "Imprimir doc HTML mostrado");
    m_saveHtml = addButton("tbrSaveHTMLDoc", "Guardar doc HTML mostrado");
    m_restoreWebBrowser = addButton("tbrRestoreWebBrowser", "Restaurar Orvane Internet Searcher");
    addSeparator();
}

QAction *BrowserToolbar::addButton(const char *key, const char *tooltip)
{
    // The key also picks the image: "tbrBack" loads ":/browser/tbrBack.png" through
    // BrowserWidgets::image.
    QAction *button = CommandActions::makeToolbarButton(this, key, tooltip, BrowserWidgets::image(QLatin1String(key)));
    addAction(button);
    return button;
}

void BrowserToolbar::addProgressAndAnimation()
{
    // These are children of the bar placed by hand, not toolbar widgets, so the bar's layout never
    // moves them and their place comes only from Forms::place.
    m_tbrProgress = new QProgressBar(this);
    m_tbrProgress->setObjectName(QStringLiteral("tbrProgress"));
    // setProgress passes its value straight here; QProgressBar ignores a value outside 0 to 100,
    // so the bar keeps its last value then.
    m_tbrProgress->setRange(0, 100);
    m_tbrProgress->setValue(0);
    m_tbrProgress->setTextVisible(false);
    Forms::place(m_tbrProgress, 9840, 60, 1470, 195);

    m_picAnimation = new QLabel(this);
    m_picAnimation->setObjectName(QStringLiteral("picAnimation"));
    m_picAnimation->setPixmap(BrowserWidgets::image(QStringLiteral("picAnimation")).pixmap(16, 16));
    m_picAnimation->setAlignment(Qt::AlignCenter);
    m_picAnimation->setToolTip(QStringLiteral("Restaurar Orvane Internet Searcher"));
    m_picAnimation->setBackgroundRole(QPalette::Button);
    m_picAnimation->setAutoFillBackground(true);
    m_picAnimation->installEventFilter(this);
    Forms::place(m_picAnimation, 11550, 30, 285, 285);
}

void BrowserToolbar::setProgress(int percent)
{
    m_tbrProgress->setValue(percent);
}

QList<QAction *> BrowserToolbar::browserViewButtons() const
{
    // The mail buttons, the current-HTML, list-links and link-HTML buttons and the restore button
    // are in neither list, so enablePageButtons never changes them.
    return {m_back, m_forward, m_stop, m_home, m_refresh, m_search, m_favoritesList, m_printDesktop, m_captureDesktop};
}

QList<QAction *> BrowserToolbar::sourceViewButtons() const
{
    return {m_printHtml, m_saveHtml};
}

void BrowserToolbar::enablePageButtons(bool enabled)
{
    // With enabled false the page buttons go grey and print and save come on.
    for (QAction *button : browserViewButtons())
        button->setEnabled(enabled);
    for (QAction *button : sourceViewButtons())
        button->setEnabled(!enabled);
}

bool BrowserToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picAnimation && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Acts on release, and only while the pointer is still over the picture, so pressing and
        // dragging off it does nothing.
        if (mouse->button() == Qt::LeftButton && m_picAnimation->rect().contains(mouse->position().toPoint()))
            emit animationClicked();
    }
    return QToolBar::eventFilter(watched, event);
}
