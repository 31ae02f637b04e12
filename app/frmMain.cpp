#include "app/frmMain.h"

#include "app/AccessoryCommands.h"
#include "app/ChildWindowCommands.h"
#include "app/FileDrops.h"
#include "editor/DocumentCommands.h"
#include "editor/DocumentEditCommands.h"
#include "editor/DocumentFileCommands.h"
#include "editor/DocumentHost.h"
#include "editor/FileProgress.h"
#include "editor/frmDocument.h"
#include "platform/Accessibility.h"
#include "platform/ChildMenuBar.h"
#include "platform/CommandActions.h"
#include "platform/CommonDialog.h"
#include "platform/FontFamilies.h"
#include "platform/Forms.h"
#include "platform/PlacementBounds.h"
#include "platform/RichTextBox.h"
#include "platform/SettingsStore.h"
#include "platform/StatusBarPanels.h"
#include "platform/Units.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

namespace {

// Separators in a row that make the stretch of toolbar under the two lists.
constexpr int ListStretchSeparators = 31;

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

} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(Caption));
    setAttribute(Qt::WA_DeleteOnClose);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &frmMain::updateMenuBar);

    m_dlgCommonDialog = new CommonDialog(this);
    m_dlgCommonDialog->setObjectName(QStringLiteral("dlgCommonDialog"));
    m_documents = new DocumentHost(this, m_mdiArea, m_dlgCommonDialog);
    connect(m_documents, &DocumentHost::newDocumentRequested, this, &frmMain::openNewDocument);

    createStatusBar();
    createToolBar();
    createFrameCommands();
    createCommands();
    addToolbarButtons();
    createMenus();
}

frmMain::~frmMain()
{
    // Children closing while the frame is torn down must not reach its menu
    // bar, its list of child menus, its document host or the formatting buttons.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    disconnect(m_mdiArea, nullptr, m_documents, nullptr);
    for (auto it = m_childMenus.cbegin(); it != m_childMenus.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        if (auto *document = qobject_cast<frmDocument *>(sub->widget()))
            disconnect(document->rtfText(), nullptr, m_formatCommands, nullptr);
    }
}

void frmMain::createFrameCommands()
{
    using CommandActions::makeMenuItem;
    m_exitItem = makeMenuItem(this, "mnuFileExit", "S&alir");
    connect(m_exitItem, &QAction::triggered, this, &QWidget::close);

    m_viewToolbarItem = makeMenuItem(this, "mnuViewToolbar", "Barra de &Herramientas");
    m_viewStatusBarItem = makeMenuItem(this, "mnuViewStatusBar", "Barra de &Estado");
    for (QAction *item : {m_viewToolbarItem, m_viewStatusBarItem}) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    connect(m_viewToolbarItem, &QAction::triggered, this, [this] { toggleBar(m_viewToolbarItem, m_tbToolBar); });
    connect(m_viewStatusBarItem, &QAction::triggered, this, [this] { toggleBar(m_viewStatusBarItem, statusBar()); });

    m_newWindowItem = makeMenuItem(this, "mnuWindowNewWindow", "&Nueva Ventana");
    connect(m_newWindowItem, &QAction::triggered, this, &frmMain::openNewDocument);
    m_cascadeItem = makeMenuItem(this, "mnuWindowCascade", "&Cascada");
    connect(m_cascadeItem, &QAction::triggered, m_mdiArea, &QMdiArea::cascadeSubWindows);
    m_tileHorizontalItem = makeMenuItem(this, "mnuWindowTileHorizontal", "&Alineación Horizontal");
    connect(m_tileHorizontalItem, &QAction::triggered, this, [this] { tileSubWindows(Qt::Vertical); });
    m_tileVerticalItem = makeMenuItem(this, "mnuWindowTileVertical", "Alineación &Vertical");
    connect(m_tileVerticalItem, &QAction::triggered, this, [this] { tileSubWindows(Qt::Horizontal); });
}

void frmMain::createCommands()
{
    m_fileCommands = new DocumentFileCommands(m_documents, m_tbToolBar);
    connect(this, &frmMain::childAdded, m_fileCommands, &DocumentFileCommands::watchForSaveRequests);
    auto *fileProgress = new FileProgress(statusBar());
    connect(this, &frmMain::childAdded, fileProgress, &FileProgress::watch);
    m_editCommands = new DocumentEditCommands(m_documents, m_tbToolBar);
    m_formatCommands = new DocumentCommands(m_documents, m_tbToolBar, m_cboFont, m_cboSize);
    m_accessories = new AccessoryCommands(this);
    m_childWindows = new ChildWindowCommands(this);
    new FileDrops(this);
}

QMenu *frmMain::addMenu(const char *name, const QString &caption)
{
    auto *menu = new QMenu(caption, this);
    menu->setObjectName(QLatin1String(name));
    m_mainMenus.append(menu);
    return menu;
}

QAction *frmMain::addSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    separator->setParent(this);
    separator->setObjectName(QLatin1String(name));
    return separator;
}

void frmMain::createMenus()
{
    QMenu *file = addMenu("mnuFile", QStringLiteral("&Archivo"));
    file->addActions({m_fileCommands->newItem(), m_fileCommands->openItem()});
    addSeparator(file, "mnuFileBar0");
    file->addActions({m_fileCommands->saveItem(), m_fileCommands->saveAsItem()});
    addSeparator(file, "mnuFileBar1");
    file->addActions({m_fileCommands->pageSetupItem(), m_fileCommands->printItem()});
    addSeparator(file, "mnuFileBar2");
    file->addAction(m_fileCommands->insertImageItem());
    addSeparator(file, "mnuFileBar3(1)")->setVisible(false);
    file->addAction(m_exitItem);

    QMenu *edit = addMenu("mnuEdit", QStringLiteral("&Edición"));
    edit->addActions({m_editCommands->cutItem(), m_editCommands->copyItem(), m_editCommands->pasteItem(),
                      m_editCommands->timeItem(), m_editCommands->findItem()});

    QMenu *view = addMenu("mnuView", QStringLiteral("&Ver"));
    view->addActions({m_viewToolbarItem, m_viewStatusBarItem});

    m_formatCommands->addColorMenus(addMenu("mnuOpmaak", QStringLiteral("&Color")));

    m_mnuWindow = addMenu("mnuWindow", QStringLiteral("&Ventana"));
    m_mnuWindow->addAction(m_newWindowItem);
    addSeparator(m_mnuWindow, "mnuWindowBar0");
    m_mnuWindow->addActions({m_cascadeItem, m_tileHorizontalItem, m_tileVerticalItem});
    connect(m_mnuWindow, &QMenu::aboutToShow, this, &frmMain::updateWindowList);

    QMenu *extras = addMenu("mnuExtra", QStringLiteral("E&xtras"));
    extras->addActions({m_childWindows->webBrowserItem(), m_accessories->clockItem(), m_accessories->calculatorItem(),
                        m_childWindows->editorItem(), m_childWindows->thumbsItem(), m_accessories->executeItem()});

    QMenu *help = addMenu("mnuHelp", QStringLiteral("&Ayuda"));
    help->addAction(m_accessories->helpItem());
    addSeparator(help, "mnuHelpBar0");
    help->addActions({m_accessories->creditsItem(), m_accessories->aboutItem()});

    updateMenuBar();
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

    m_cboFont = new QComboBox(m_tbToolBar);
    m_cboFont->setObjectName(QStringLiteral("cboFont"));
    m_cboFont->setAccessibleName(QStringLiteral("Fuente"));
    m_cboSize = new QComboBox(m_tbToolBar);
    m_cboSize->setObjectName(QStringLiteral("cboSize"));
    m_cboSize->setAccessibleName(QStringLiteral("Tamaño"));
    m_tbToolBar->installEventFilter(this);
}

void frmMain::addToolbarButtons()
{
    // nullptr stands for a separator.
    QAction *const buttons[] = {
        m_fileCommands->newButton(),          m_fileCommands->openButton(),
        m_fileCommands->saveButton(),         nullptr,
        m_fileCommands->printButton(),        nullptr,
        m_editCommands->cutButton(),          m_editCommands->copyButton(),
        m_editCommands->pasteButton(),        nullptr,
        m_formatCommands->boldButton(),       m_formatCommands->italicButton(),
        m_formatCommands->underlineButton(),  nullptr,
        m_formatCommands->alignLeftButton(),  m_formatCommands->centerButton(),
        m_formatCommands->alignRightButton(),
    };
    for (QAction *button : buttons) {
        if (button)
            m_tbToolBar->addAction(button);
        else
            m_tbToolBar->addSeparator();
    }
    // The font and size lists lie over this stretch of separators.
    for (int i = 0; i < ListStretchSeparators; ++i)
        m_listSeparators.append(m_tbToolBar->addSeparator());
    m_tbToolBar->addAction(m_formatCommands->helpButton());
    Accessibility::nameToolbarButtons(m_tbToolBar);
    // The lists were made before the separators, which would lie on top of
    // them and take their clicks.
    m_cboFont->raise();
    m_cboSize->raise();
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
    m_statusPanel = StatusBarPanels::add(bar, StatusBarPanels::Kind::Text, 0, QStringLiteral("Status"), 1);
    // A long status tip is cut to the panel, never widens the window.
    m_statusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

bool frmMain::event(QEvent *event)
{
    // The first panel takes the status tips of the children (a link under the
    // pointer, a page that loads); an empty tip gives it back its own text.
    if (event->type() == QEvent::StatusTip && m_statusPanel) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        const QString shown = tip.isEmpty() ? QStringLiteral("Status") : tip;
        m_statusPanel->setText(
            m_statusPanel->fontMetrics().elidedText(shown, Qt::ElideMiddle, m_statusPanel->contentsRect().width()));
        return true;
    }
    return QMainWindow::event(event);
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
    return m_documents->activeChild();
}

frmDocument *frmMain::activeDocument() const
{
    return m_documents->activeDocument();
}

QMdiSubWindow *frmMain::untouchedDocument() const
{
    for (QMdiSubWindow *sub : m_mdiArea->subWindowList()) {
        auto *document = qobject_cast<frmDocument *>(sub->widget());
        if (document && document->isUntouched())
            return sub;
    }
    return nullptr;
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
