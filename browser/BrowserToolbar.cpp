#include "browser/BrowserToolbar.h"

#include "browser/BrowserWidgets.h"
#include "platform/Accessibility.h"
#include "platform/Forms.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

namespace {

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
const char *const BrowserViewButtons[] = {"tbrBack",          "tbrForward",      "tbrStop",
                                          "tbrHome",          "tbrRefresh",      "tbrSearch",
                                          "tbrFavoritesList", "tbrPrintDesktop", "tbrCapDesktop"};
const char *const SourceViewButtons[] = {"tbrPrintHTMLDoc", "tbrSaveHTMLDoc"};

} // namespace

BrowserToolbar::BrowserToolbar(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("WebToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setAutoFillBackground(true);
    addButtons();
    Accessibility::nameToolbarButtons(this);
    addProgressAndAnimation();
}

void BrowserToolbar::addButtons()
{
    for (const ToolbarButton &button : ToolbarButtons) {
        if (!button.key) {
            addSeparator();
            continue;
        }
        const QString key = QLatin1String(button.key);
        QAction *action = addAction(BrowserWidgets::image(key), QString());
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(button.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
    }
}

void BrowserToolbar::addProgressAndAnimation()
{
    m_tbrProgress = new QProgressBar(this);
    m_tbrProgress->setObjectName(QStringLiteral("tbrProgress"));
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

void BrowserToolbar::enablePageButtons(bool enabled)
{
    for (const char *key : BrowserViewButtons)
        findChild<QAction *>(QLatin1String(key))->setEnabled(enabled);
    for (const char *key : SourceViewButtons)
        findChild<QAction *>(QLatin1String(key))->setEnabled(!enabled);
}

bool BrowserToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picAnimation && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_picAnimation->rect().contains(mouse->position().toPoint()))
            emit animationClicked();
    }
    return QToolBar::eventFilter(watched, event);
}
