#include "app/frmMain.h"

#include "app/AccessoryCommands.h"
#include "app/ChildWindowCommands.h"
#include "app/FileDrops.h"
#include "editor/DocumentCommands.h"
#include "editor/DocumentEditCommands.h"
#include "editor/DocumentFileCommands.h"
#include "editor/frmDocument.h"
#include "platform/Accessibility.h"
#include "platform/ChildMenuBar.h"
#include "platform/CommonDialog.h"
#include "platform/FontFamilies.h"
#include "platform/Forms.h"
#include "platform/PlacementBounds.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"
#include "platform/StatusBarPanels.h"
#include "platform/Units.h"
#include "platform/WebEngineModule.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

frmMain *MainForm = nullptr;

namespace {

struct MenuEntry
{
    const char *name;
    const char *caption; // nullptr for a separator line
    const char *shortcut = nullptr;
};

struct ToolbarEntry
{
    const char *key; // nullptr for a separator
    const char *tooltip = nullptr;
    const char *image = nullptr;
};

// Separators in a row that make the stretch of toolbar under the two lists.
constexpr int ListStretchSeparators = 31;

const ToolbarEntry ToolbarButtons[] = {
    {"Nieuw", "Nuevo", "New"},
    {"Openen", "Abrir", "Open"},
    {"Opslaan", "Guardar", "Save"},
    {nullptr},
    {"Afdrukken", "Imprimir", "Print"},
    {nullptr},
    {"Knippen", "Cortar", "Cut"},
    {"Kopieeren", "Copiar", "Copy"},
    {"Plakken", "Pegar", "Paste"},
    {nullptr},
    {"Dik", "Negrita", "Bold"},
    {"Schuin", "Itálica", "Italic"},
    {"Onderstreept", "Subrayar", "Underline"},
    {nullptr},
    {"Align Left", "Alinear a la izquierda", "Align Left"},
    {"Center", "Centrar", "Center"},
    {"Align Right", "Alinear a la derecha", "Align Right"},
};

// A maximized child keeps its own title bar inside the frame, so the frame's
// caption stays the program's caption instead of gaining " - [child]".
class ChildWindowStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Workspace_FillSpaceOnMaximize)
            return true;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Qt's cascade gives every child its size hint. A form that places its
// controls by hand has none, and its child would shrink to a bare title bar;
// the form's own size, with the frame around it, is the size to cascade at.
class ChildSubWindow : public QMdiSubWindow
{
public:
    void setNormalSize(const QSize &size) { m_normalSize = size; }
    QSize sizeHint() const override { return m_normalSize.isValid() ? m_normalSize : QMdiSubWindow::sizeHint(); }

private:
    QSize m_normalSize;
};

QIcon toolbarImage(const char *key)
{
    return QIcon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(key)));
}

} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    MainForm = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(Caption));
    setAttribute(Qt::WA_DeleteOnClose);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::updateMenuBar);

    WebEngineModule::prepareHostWindow(this);

    m_dlgCommonDialog = new CommonDialog(this);
    m_dlgCommonDialog->setObjectName(QStringLiteral("dlgCommonDialog"));

    createStatusBar();
    createToolBar();
    createMenus();
    createCommands();
}

frmMain::~frmMain()
{
    // Children closing while the frame is torn down must not reach its menu
    // bar, its list of child menus or its toolbar.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    for (auto it = m_childMenus.cbegin(); it != m_childMenus.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (auto *document = qobject_cast<frmDocument *>(sub->widget()))
            disconnect(document->rtfText(), nullptr, this, nullptr);
    }
    if (MainForm == this)
        MainForm = nullptr;
}

void frmMain::createMenus()
{
    const auto addMenu = [this](const char *name, const QString &caption,
                                const std::initializer_list<MenuEntry> &items) {
        auto *menu = new QMenu(caption, this);
        menu->setObjectName(QLatin1String(name));
        for (const MenuEntry &item : items) {
            QAction *action = item.caption ? menu->addAction(QString::fromUtf8(item.caption)) : menu->addSeparator();
            action->setParent(this);
            action->setObjectName(QLatin1String(item.name));
            if (item.shortcut)
                action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
        }
        m_mainMenus.append(menu);
        return menu;
    };

    addMenu("mnuFile", QStringLiteral("&Archivo"),
            {{"mnuFileNew", "&Nuevo", "Ctrl+N"},
             {"mnuFileOpen", "&Abrir...", "Ctrl+A"},
             {"mnuFileBar0", nullptr},
             {"mnuFileSave", "&Guardar", "Ctrl+G"},
             {"mnuFileSaveAs", "Guardar &como...", "Ctrl+C"},
             {"mnuFileBar1", nullptr},
             {"mnuFilePageSetup", "Imprimir Pá&gina"},
             {"mnuFilePrint", "&Imprimir"},
             {"mnuFileBar2", nullptr},
             {"mnuFileInsertfile", "I&nsertar Imágen"},
             {"mnuFileBar3(1)", nullptr},
             {"mnuFileExit", "S&alir"}});
    menuItem(QStringLiteral("mnuFileBar3(1)"))->setVisible(false);

    addMenu("mnuEdit", QStringLiteral("&Edición"),
            {{"mnuEditCut", "C&ortar", "Ctrl+O"},
             {"mnuEditCopy", "Cop&iar", "Ctrl+I"},
             {"mnuEditPaste", "&Pegar", "Ctrl+P"},
             {"mnuEditTime", "&Hora y Fecha"},
             {"mnuEditFind", "B&uscar"}});

    QMenu *view = addMenu("mnuView", QStringLiteral("&Ver"),
                          {{"mnuViewToolbar", "Barra de &Herramientas"}, {"mnuViewStatusBar", "Barra de &Estado"}});
    QAction *viewToolbar = view->actions().at(0);
    QAction *viewStatusBar = view->actions().at(1);
    for (QAction *item : {viewToolbar, viewStatusBar}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    connect(viewToolbar, &QAction::triggered, this, [=] { toggleBar(viewToolbar, m_tbToolBar); });
    connect(viewStatusBar, &QAction::triggered, this, [=] { toggleBar(viewStatusBar, statusBar()); });

    QMenu *color = addMenu("mnuOpmaak", QStringLiteral("&Color"), {});
    for (const char *name : {"mnuOpmaakVoorgrond", "mnuOpmaakAchtergrond"}) {
        auto *sub = color->addMenu(QLatin1String(name) == QLatin1String("mnuOpmaakVoorgrond")
                                       ? QStringLiteral("&Color de Fuente")
                                       : QStringLiteral("&Fondo"));
        sub->setObjectName(QLatin1String(name));
    }

    m_mnuWindow = addMenu("mnuWindow", QStringLiteral("&Ventana"),
                          {{"mnuWindowNewWindow", "&Nueva Ventana"},
                           {"mnuWindowBar0", nullptr},
                           {"mnuWindowCascade", "&Cascada"},
                           {"mnuWindowTileHorizontal", "&Alineación Horizontal"},
                           {"mnuWindowTileVertical", "Alineación &Vertical"}});
    connect(m_mnuWindow, &QMenu::aboutToShow, this, &frmMain::updateWindowList);

    addMenu("mnuExtra", QStringLiteral("E&xtras"),
            {{"mnuExtraWebBrowser", "&Navegador de Internet"},
             {"mnuExtraKlok", "&Reloj"},
             {"mnuExtraCalculator", "Ca&lculadora"},
             {"mnuExtraEditor", "E&ditor HTML"},
             {"mnuExtraThumbs", "&FotoExplorador"},
             {"mnuExtraExecute", "E&jecutar"}});

    addMenu("mnuHelp", QStringLiteral("&Ayuda"),
            {{"mnuHelpSearchForHelpOn", "A&yuda"},
             {"mnuHelpBar0", nullptr},
             {"mnuHelpCredits", "&Créditos"},
             {"mnuHelpAbout", "&Información"}});

    const auto item = [this](const char *name) { return menuItem(QLatin1String(name)); };
    connect(item("mnuFileNew"), &QAction::triggered, this, &frmMain::openNewDocument);
    connect(item("mnuWindowNewWindow"), &QAction::triggered, this, &frmMain::openNewDocument);
    connect(item("mnuFileExit"), &QAction::triggered, this, &QWidget::close);
    connect(item("mnuWindowCascade"), &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
    connect(item("mnuWindowTileHorizontal"), &QAction::triggered, this, [this] { tileSubWindows(Qt::Vertical); });
    connect(item("mnuWindowTileVertical"), &QAction::triggered, this, [this] { tileSubWindows(Qt::Horizontal); });

    updateMenuBar();
}

void frmMain::createCommands()
{
    new DocumentCommands(this);
    // A formatting button presses itself when clicked. Connected after the
    // commands, so it runs once the click has been carried out and then shows
    // what the text says.
    connect(m_tbToolBar, &QToolBar::actionTriggered, this, [this](QAction *button) {
        if (button->isCheckable())
            showFormatting(activeDocument());
    });
    auto *fileCommands = new DocumentFileCommands(this);
    connect(this, &frmMain::childAdded, fileCommands, &DocumentFileCommands::watchForSaveRequests);
    connect(this, &frmMain::childAdded, this, &frmMain::watchDocument);
    new DocumentEditCommands(this);
    new AccessoryCommands(this);
    m_childWindows = new ChildWindowCommands(this);
    new FileDrops(this);
}

void frmMain::createToolBar()
{
    m_tbToolBar = new QToolBar(this);
    m_tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_tbToolBar->setMovable(false);
    m_tbToolBar->setFloatable(false);
    m_tbToolBar->setIconSize(QSize(16, 16));
    m_tbToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_tbToolBar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_tbToolBar);

    auto *alignment = new QActionGroup(this);
    alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    const auto addButton = [this](const ToolbarEntry &entry) {
        if (!entry.key)
            return m_tbToolBar->addSeparator();
        QAction *button = m_tbToolBar->addAction(toolbarImage(entry.image), QString());
        button->setObjectName(QLatin1String(entry.key));
        button->setToolTip(QString::fromUtf8(entry.tooltip));
        return button;
    };
    for (const ToolbarEntry &entry : ToolbarButtons) {
        QAction *button = addButton(entry);
        const QString key = button->objectName();
        if (key == QLatin1String("Dik") || key == QLatin1String("Schuin") || key == QLatin1String("Onderstreept"))
            button->setCheckable(true);
        if (key.startsWith(QLatin1String("Align")) || key == QLatin1String("Center")) {
            button->setCheckable(true);
            alignment->addAction(button);
        }
    }
    for (int i = 0; i < ListStretchSeparators; ++i)
        m_listSeparators.append(m_tbToolBar->addSeparator());
    addButton({"Help2", "Ayuda", "Help2"});

    Accessibility::nameToolbarButtons(m_tbToolBar);

    m_cboFont = new QComboBox(m_tbToolBar);
    m_cboFont->setObjectName(QStringLiteral("cboFont"));
    m_cboFont->setAccessibleName(QStringLiteral("Fuente"));
    m_cboSize = new QComboBox(m_tbToolBar);
    m_cboSize->setObjectName(QStringLiteral("cboSize"));
    m_cboSize->setAccessibleName(QStringLiteral("Tamaño"));
    m_tbToolBar->installEventFilter(this);
}

void frmMain::placeToolbarLists()
{
    QWidget *firstStretch = m_tbToolBar->widgetForAction(m_listSeparators.constFirst());
    if (!firstStretch)
        return;
    const int height = m_tbToolBar->contentsRect().height();
    const int fontLeft = qMax(Units::toPixels(5160), firstStretch->x());
    m_cboFont->setGeometry(fontLeft, (height - Units::toPixels(315)) / 2 + m_tbToolBar->contentsRect().top(),
                           Units::toPixels(2655), Units::toPixels(315));
    m_cboSize->setGeometry(fontLeft + Units::toPixels(7800 - 5160), m_cboFont->y(), Units::toPixels(855),
                           Units::toPixels(315));

    // Widen the separators just enough that the help button lies right of the lists.
    const int needed = m_cboSize->geometry().right() + 3 - firstStretch->x();
    const int each = (needed + ListStretchSeparators - 1) / ListStretchSeparators;
    for (QAction *separator : std::as_const(m_listSeparators)) {
        if (QWidget *widget = m_tbToolBar->widgetForAction(separator))
            widget->setFixedWidth(each);
    }
}

void frmMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    StatusBarPanels::add(bar, StatusBarPanels::Kind::Text, 0, QStringLiteral("Status"), 1);
    StatusBarPanels::add(bar, StatusBarPanels::Kind::Date, 2540, QString(), 0);
    StatusBarPanels::add(bar, StatusBarPanels::Kind::Time, 2540, QString(), 0);
}

void frmMain::load()
{
    restorePlacement();
    openNewDocument();
    m_simpleText = QStringLiteral("Cargando");
    fillSizeList();
    m_cboSize->setCurrentIndex(0);
    fillFontList();
    selectStartingFont();
    m_cboSize->addItems({QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
}

void frmMain::fillSizeList()
{
    for (int size = 8; size <= 28; size += 2)
        m_cboSize->addItem(QString::number(size));
}

void frmMain::fillFontList()
{
    // Qt offers no per-printer font list; printing uses the same fonts as the
    // screen, so the screen's families stand for the printer's.
    m_cboFont->addItems(FontFamilies::installed());
}

void frmMain::selectStartingFont()
{
    // The alphabetically first family is often a symbol or display face
    // (Dingbats, say), in which a new document's typing would come out as
    // pictures; documents start in the desktop's sans family instead.
    m_cboFont->setCurrentIndex(qMax(0, m_cboFont->findText(FontFamilies::defaultSans())));
}

void frmMain::restorePlacement()
{
    const auto stored = [](const char *key, int defaultValue) {
        const QString text =
            SettingsStore::get(QLatin1String(SettingsApplication), QLatin1String(SettingsSection), QLatin1String(key));
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        // Far beyond any screen, and small enough that left + width cannot overflow.
        constexpr int Farthest = 100'000'000;
        return ok && qAbs(value) <= Farthest ? value : defaultValue;
    };
    m_placementTwips = {stored("MainLeft", 1000), stored("MainTop", 1000), stored("MainWidth", 6500),
                        stored("MainHeight", 6500)};
    keepPlacementOnScreen();
    // Left and top place the frame, as they are stored.
    const QRect pixels = Units::rectToPixels(m_placementTwips.x(), m_placementTwips.y(), m_placementTwips.width(),
                                             m_placementTwips.height());
    resize(pixels.size());
    move(pixels.topLeft());
}

void frmMain::keepPlacementOnScreen()
{
    const QRect defaults(1000, 1000, 6500, 6500);
    const auto pixels = [](const QRect &twips) {
        return Units::rectToPixels(twips.x(), twips.y(), twips.width(), twips.height());
    };
    const QRect area = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    const PlacementBounds::Verdict verdict =
        PlacementBounds::judge(pixels(m_placementTwips), pixels(defaults).size(), area);
    if (!verdict.keepWidth)
        m_placementTwips.setWidth(defaults.width());
    if (!verdict.keepHeight)
        m_placementTwips.setHeight(defaults.height());
    if (!verdict.keepPosition)
        m_placementTwips.moveTopLeft(defaults.topLeft());
}

void frmMain::savePlacement()
{
    // A value whose pixels did not change is written back as read, so that
    // the twips-to-pixels rounding does not creep into the stored numbers.
    const auto store = [](const char *key, int pixels, int restoredTwips) {
        const int twips = Units::toPixels(restoredTwips) == pixels ? restoredTwips : Units::toTwips(pixels);
        SettingsStore::save(QLatin1String(SettingsApplication), QLatin1String(SettingsSection), QLatin1String(key),
                            QString::number(twips));
    };
    store("MainLeft", x(), m_placementTwips.x());
    store("MainTop", y(), m_placementTwips.y());
    store("MainWidth", width(), m_placementTwips.width());
    store("MainHeight", height(), m_placementTwips.height());
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Each child closes in turn; one that stays open (its user cancelled the
    // question about its changes) stops the whole close.
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (!sub->close()) {
            event->ignore();
            return;
        }
    }
    if (!isMinimized())
        savePlacement();
    event->accept();
}

bool frmMain::maybeSaveAll()
{
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (auto *changes = dynamic_cast<UnsavedChanges *>(sub->widget()); changes && !changes->maybeSave())
            return false;
    }
    return true;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tbToolBar
        && (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::StyleChange))
        placeToolbarLists();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::openNewDocument()
{
    ++m_documentCount;
    auto *document = new frmDocument;
    document->setWindowTitle(QStringLiteral("Documento %1").arg(m_documentCount));
    addChild(document)->showMaximized();
}

QMdiSubWindow *frmMain::addChild(QWidget *form)
{
    const bool formHasSize = form->testAttribute(Qt::WA_Resized);
    const QSize formSize = form->size();
    auto *sub = new ChildSubWindow;
    sub->setWidget(form);
    m_mdiArea->addSubWindow(sub);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto *owner = dynamic_cast<const ChildMenuBar *>(form)) {
        const QList<QMenu *> menus = owner->menuBarMenus();
        m_childMenus.insert(sub, QList<QPointer<QMenu>>(menus.cbegin(), menus.cend()));
        connect(sub, &QObject::destroyed, this, [this, sub] { m_childMenus.remove(sub); });
    }
    sub->setWindowIcon(QApplication::windowIcon());
    if (!m_childStyle) {
        m_childStyle = new ChildWindowStyle;
        m_childStyle->setParent(this);
    }
    sub->setStyle(m_childStyle);
    // The frame around the form's own size is also the size the child
    // returns to when it stops being maximized.
    if (formHasSize) {
        const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
        const int titleBar = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        sub->setNormalSize({formSize.width() + 2 * frame, formSize.height() + titleBar + frame});
        sub->resize(sub->sizeHint());
    }
    addCloseKey(sub);
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    emit childAdded(form);
    return sub;
}

void frmMain::addCloseKey(QMdiSubWindow *sub)
{
    // Ctrl+F4 closes a child window; Qt binds it only where the desktop's
    // key scheme says so, and on an X11 desktop it does not.
    const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
    if (QKeySequence::keyBindings(QKeySequence::Close).contains(closeKey))
        return;
    auto *close = new QAction(sub);
    close->setShortcut(closeKey);
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QAction::triggered, sub, &QWidget::close);
    sub->addAction(close);
}

QWidget *frmMain::activeChild() const
{
    QMdiSubWindow *sub = m_mdiArea->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

frmDocument *frmMain::activeDocument() const
{
    return qobject_cast<frmDocument *>(activeChild());
}

void frmMain::activateForm(QWidget *form)
{
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (sub->widget() == form) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdiArea->setActiveSubWindow(sub);
            return;
        }
    }
    if (form->isMinimized())
        form->showNormal();
    form->show();
    form->raise();
    form->activateWindow();
}

QAction *frmMain::toolbarButton(const QString &key) const
{
    return m_tbToolBar->findChild<QAction *>(key, Qt::FindDirectChildrenOnly);
}

QAction *frmMain::menuItem(const QString &name) const
{
    QAction *item = findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    if (!item)
        qFatal("The main window has no menu item named %s", qPrintable(name));
    return item;
}

void frmMain::setToolbarButtonPressed(const char *key, bool pressed)
{
    toolbarButton(QLatin1String(key))->setChecked(pressed);
}

void frmMain::watchDocument(QWidget *form)
{
    if (auto *document = qobject_cast<frmDocument *>(form))
        connect(document->rtfText(), &RichTextBox::selChange, this, [this, document] { showFormatting(document); });
}

void frmMain::showFormatting(const frmDocument *document)
{
    const RichTextBox *text = document ? document->rtfText() : nullptr;
    const auto pressed = [text](RichTextBox::TriState (RichTextBox::*read)() const) {
        return text && (text->*read)() == RichTextBox::TriState::True;
    };
    setToolbarButtonPressed("Dik", pressed(&RichTextBox::selBold));
    setToolbarButtonPressed("Schuin", pressed(&RichTextBox::selItalic));
    setToolbarButtonPressed("Onderstreept", pressed(&RichTextBox::selUnderline));
    const auto aligned = [text](int alignment) { return text && text->selAlignment() == alignment; };
    setToolbarButtonPressed("Align Left", aligned(RichTextBox::AlignLeft));
    setToolbarButtonPressed("Center", aligned(RichTextBox::AlignCenter));
    setToolbarButtonPressed("Align Right", aligned(RichTextBox::AlignRight));
}

void frmMain::updateMenuBar()
{
    // The menus were noted when the child was added: a child that is being
    // destroyed can be activated on its way out, when its form may no longer
    // be asked anything. Menus already gone are left out.
    QList<QMenu *> menus;
    for (const QPointer<QMenu> &menu : m_childMenus.value(m_mdiArea->currentSubWindow())) {
        if (menu)
            menus.append(menu);
    }
    if (menus.isEmpty())
        menus = m_mainMenus;
    menuBar()->clear();
    for (QMenu *menu : std::as_const(menus))
        menuBar()->addMenu(menu);
}

void frmMain::updateWindowList()
{
    qDeleteAll(m_windowListItems);
    m_windowListItems.clear();
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    if (!windows.isEmpty())
        m_windowListItems.append(m_mnuWindow->addSeparator());
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *sub = windows.at(i);
        QAction *item = m_mnuWindow->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
        item->setCheckable(true);
        item->setChecked(sub == m_mdiArea->currentSubWindow());
        connect(item, &QAction::triggered, this, [this, sub] { m_mdiArea->setActiveSubWindow(sub); });
        m_windowListItems.append(item);
    }
}

void frmMain::tileSubWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (!sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *sub = windows.at(i);
        sub->showNormal();
        if (orientation == Qt::Vertical) {
            const int top = area.height() * i / count;
            sub->setGeometry(0, top, area.width(), area.height() * (i + 1) / count - top);
        } else {
            const int left = area.width() * i / count;
            sub->setGeometry(left, 0, area.width() * (i + 1) / count - left, area.height());
        }
    }
}

void frmMain::toggleBar(QAction *item, QWidget *bar)
{
    bar->setVisible(item->isChecked());
}
