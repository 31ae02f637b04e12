/*
 * The photo explorer's window: it implements ThumbsView for its ThumbsPresenter and places a
 * toolbar, a scrolling grid of checkable thumbnail buttons and a status bar with a progress
 * picture by hand, in twips converted to pixels. The first show sets the minimum size and restores
 * the stored placement. The first activation schedules the opening scan for the next event-loop
 * pass; after that, showFolder goes straight to the presenter. Button 0 exists from construction
 * on, scans add more through setThumbnail and clearGrid removes them, and layoutGrid places them
 * as m_grid computes.
 */
#include "photos/frmThumbs.h"

#include "photos/CaptionRule.h"
#include "photos/ProgressPicture.h"
#include "photos/ThumbnailGeometry.h"
#include "photos/WindowPlacement.h"
#include "photos/basThumbs.h"
#include "platform/PlacementBounds.h"
#include "platform/PngResource.h"
#include "platform/ProgramEnd.h"
#include "platform/UnsavedChanges.h"
#include "platform/Units.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// One toolbar action: key names its icon resource, its object name and its command in
// runToolbarCommand, and caption and tooltip are UTF-8 text.
struct ToolbarEntry
{
    const char *key;
    const char *caption;
    const char *tooltip;
};

// The order here is the order of the buttons on the toolbar.
const ToolbarEntry ToolbarButtons[] = {
    {"Browse", "E&xplorar", "Seleccione un Archivo"},
    {"Edit", "&Editar", "Abrir la imágen seleccionada en un Editor"},
    {"Refresh", "&Recargar", "Recargar Imágenes"},
    {"Exit", "&Salir", "Salir del programa"},
};

// The normal picture, and a lighter one for the button under the mouse.
QIcon toolbarIcon(const char *key)
{
    const QPixmap normal = PngResource::pixmap(QStringLiteral(":/photos/%1.png").arg(QLatin1String(key)));
    QPixmap hover = normal;
    {
        QPainter painter(&hover);
        // SourceAtop paints the white wash only where the picture is opaque, so transparent parts
        // stay transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(hover.rect(), QColor(255, 255, 255, 70));
    }
    QIcon icon(normal);
    // Qt shows the Active pixmap while the button is under the mouse.
    icon.addPixmap(hover, QIcon::Active);
    return icon;
}

QRect twipsOf(const QRect &pixels)
{
    return QRect(Units::toTwips(pixels.x()), Units::toTwips(pixels.y()), Units::toTwips(pixels.width()),
                 Units::toTwips(pixels.height()));
}

} // namespace

QString frmThumbs::caption()
{
    // captionWidth measures this same text, so the two must stay in step.
    return QStringLiteral("Foto Explorador") + QString(91, u' ') + QStringLiteral("Orvane");
}

int frmThumbs::captionWidth() const
{
    // The whole caption beside the title bar's icon and three buttons; the
    // count on the toolbar, well left of that, fits then as well.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    return metrics.horizontalAdvance(caption()) + 5 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

frmThumbs::frmThumbs(QWidget *parent)
    : QWidget(parent)
    , m_presenter(this)
{
    setObjectName(QStringLiteral("frmThumbs"));
    setWindowTitle(caption());
    setWindowIcon(PngResource::icon(QStringLiteral(":/photos/frmThumbs.png")));
    // The starting width is never narrower than the caption needs.
    resize(qMax(Units::toPixels(4320), captionWidth()), Units::toPixels(3420));

    createToolBar();
    createGrid();
    createStatusBar();

    // Never shown; setFileList fills it with the folder's path and file names.
    m_filHidden = new QListWidget(this);
    m_filHidden->setObjectName(QStringLiteral("filHidden"));
    m_filHidden->setProperty("Pattern", ImageFileList::Pattern);
    m_filHidden->setGeometry(Units::rectToPixels(3225, 2130, 915, 480));
    m_filHidden->hide();
}

frmThumbs::~frmThumbs()
{
    // Also restores the wait cursor if the window goes away while busy.
    m_presenter.stop();
    setBusy(false);
}

void frmThumbs::createToolBar()
{
    m_tbrMain = new QToolBar(this);
    m_tbrMain->setObjectName(QStringLiteral("tbrMain"));
    m_tbrMain->setIconSize(QSize(16, 16));
    m_tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_tbrMain->setMovable(false);
    for (const ToolbarEntry &entry : ToolbarButtons) {
        const QString key = QLatin1String(entry.key);
        QAction *button = m_tbrMain->addAction(toolbarIcon(entry.key), QString::fromUtf8(entry.caption));
        button->setObjectName(key);
        button->setToolTip(QString::fromUtf8(entry.tooltip));
        // The key is captured by value, so each action runs its own command.
        connect(button, &QAction::triggered, this, [this, key] { runToolbarCommand(key); });
        m_toolbarButtons.insert(key, button);
    }

    m_picCount = new QWidget(m_tbrMain);
    m_picCount->setObjectName(QStringLiteral("picCount"));
    // Placed by geometry over the toolbar rather than added as a toolbar item.
    m_picCount->setGeometry(Units::rectToPixels(3600, 135, 1815, 285));
    // Holds placeholder text until the first setCountText.
    m_lblCount = new QLabel(QStringLiteral("lblCount"), m_picCount);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblCount->move(0, 0);
    m_lblCount->adjustSize();
}

void frmThumbs::createStatusBar()
{
    m_sbrMain = new QStatusBar(this);
    m_sbrMain->setObjectName(QStringLiteral("sbrMain"));
    m_sbrMain->setSizeGripEnabled(false);
    auto *iconPanel = new QLabel(m_sbrMain);
    iconPanel->setObjectName(QStringLiteral("sbrMain.Panels(1)"));
    iconPanel->setPixmap(PngResource::pixmap(QStringLiteral(":/photos/panel.png")));
    iconPanel->setFixedWidth(Units::toPixels(300));
    iconPanel->setAlignment(Qt::AlignCenter);
    m_pathPanel = new QLabel(m_sbrMain);
    m_pathPanel->setObjectName(QStringLiteral("sbrMain.Panels(2)"));
    m_pathPanel->setMinimumWidth(Units::toPixels(1440));
    for (QLabel *panel : {iconPanel, m_pathPanel}) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
    }
    m_sbrMain->addWidget(iconPanel);
    m_sbrMain->addWidget(m_pathPanel, 1);

    // A child of the form, not of the status bar; initProgress lays it over the path panel, and
    // its inner slide is the filled bar.
    m_picProgress = new ProgressPicture(this);
    m_picProgress->setObjectName(QStringLiteral("picProgress"));
    m_picProgress->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picProgress->setGeometry(Units::rectToPixels(3225, 2685, 900, 270));
    m_picProgressSlide = new ProgressPicture(m_picProgress);
    m_picProgressSlide->setObjectName(QStringLiteral("picProgressSlide"));
    m_picProgressSlide->setGeometry(Units::rectToPixels(0, 0, 255, 210));
    m_picProgressSlide->setColors(palette().color(QPalette::Highlight), palette().color(QPalette::WindowText));
    m_picProgress->raise();
}

void frmThumbs::createGrid()
{
    m_picFrame = new QFrame(this);
    m_picFrame->setObjectName(QStringLiteral("picFrame"));
    m_picFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Strong focus lets the frame take focus back from the scroll bar.
    m_picFrame->setFocusPolicy(Qt::StrongFocus);
    m_viewport = new QWidget(m_picFrame);

    m_picSlide = new QWidget(m_viewport);
    m_picSlide->setObjectName(QStringLiteral("picSlide"));
    m_picSlide->setAutoFillBackground(true);
    m_picSlide->setBackgroundRole(QPalette::Base);

    m_vsbSlide = new QScrollBar(Qt::Vertical, m_viewport);
    m_vsbSlide->setObjectName(QStringLiteral("vsbSlide"));
    m_vsbSlide->resize(Units::toPixels(210), Units::toPixels(2100));
    connect(m_vsbSlide, &QScrollBar::valueChanged, this, &frmThumbs::scrollTo);
    // Any scroll bar action moves keyboard focus back to the grid frame.
    connect(m_vsbSlide, &QScrollBar::actionTriggered, m_picFrame, qOverload<>(&QWidget::setFocus));
    // The filter sends wheel events over these parts to the scroll bar.
    for (QWidget *gridPart : {static_cast<QWidget *>(m_picFrame), m_viewport, m_picSlide})
        gridPart->installEventFilter(this);

    m_buttons.append(createThumbnail(0));
    // Button 0's size becomes the cell size for every later button and for the layout.
    m_buttons.constFirst()->setGeometry(Units::rectToPixels(60, 60, 1200, 1440));
    m_buttons.constFirst()->show();
}

QToolButton *frmThumbs::createThumbnail(int index)
{
    auto *button = new QToolButton(m_picSlide);
    button->setObjectName(QStringLiteral("optThumb(%1)").arg(index));
    button->setProperty("Tag", QString());
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(ThumbnailGeometry::BoxSize);
    button->resize(Units::toPixels(1200), Units::toPixels(1440));
    button->hide();
    button->installEventFilter(this);
    // toggled also fires on unchecking; only the newly checked button reports, by its position in
    // m_buttons, and auto-exclusivity keeps one checked.
    connect(button, &QToolButton::toggled, this, [this, button](bool checked) {
        if (checked)
            m_presenter.thumbnailClicked(int(m_buttons.indexOf(button)));
    });
    return button;
}

QMdiSubWindow *frmThumbs::subWindow() const
{
    // Null when the form is not inside an MDI subwindow.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

QWidget *frmThumbs::frame()
{
    // The widget whose size, position and state are managed: the subwindow when there is one, else
    // the form.
    if (QMdiSubWindow *sub = subWindow())
        return sub;
    return this;
}

void frmThumbs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show does this setup.
    if (m_loaded)
        return;
    m_loaded = true;
    frame()->setMinimumSize(MinimumWidth, MinimumHeight);
    if (QMdiSubWindow *sub = subWindow()) {
        sub->setWindowIcon(windowIcon());
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
            if (now & Qt::WindowActive)
                onActivated();
        });
        // The signal reports only later changes, so a subwindow that is already active is handled
        // here.
        if (sub->windowState() & Qt::WindowActive)
            onActivated();
    }
    restorePlacement();
}

void frmThumbs::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The top-level case: activation without a subwindow.
    if (event->type() == QEvent::ActivationChange && !subWindow() && isActiveWindow())
        onActivated();
}

void frmThumbs::onActivated()
{
    // Runs once per window.
    if (m_activated)
        return;
    m_activated = true;
    m_picSlide->hide();
    // A zero timer starts the opening scan after the activation event returns, since the scan
    // itself runs nested event loops.
    QTimer::singleShot(0, this, &frmThumbs::openFirstFolder);
}

void frmThumbs::openFirstFolder()
{
    // Set before the scan, so a showFolder arriving during its nested events goes straight to the
    // presenter.
    m_started = true;
    if (m_startFolder.isEmpty())
        m_presenter.selectFolder(true);
    else
        m_presenter.openFolder(m_startFolder);
}

void frmThumbs::showFolder(const QString &folder)
{
    if (m_started)
        m_presenter.openFolder(folder);
    else
        m_startFolder = folder;
}

void frmThumbs::restorePlacement()
{
    const QString section = QLatin1String(ThumbsPresenter::Section);
    // An empty default keeps the current geometry, since parse keeps every missing part.
    const QString position = basThumbs::ReadIni(section, QLatin1String(PositionKey), QString());
    QWidget *window = frame();
    // A child added while the active one is maximized comes maximized; a new
    // geometry then would leave it flagged maximized at its normal size.
    if (window->isMaximized())
        window->showNormal();
    const QRect current = window->geometry();
    // The current geometry in twips fills any missing parts.
    const QRect twips = WindowPlacement::parse(position, twipsOf(current));
    window->setGeometry(
        usablePlacement(Units::rectToPixels(twips.x(), twips.y(), twips.width(), twips.height()), current));
    // Maximizing comes after setting the geometry, so the restored geometry is the normal one.
    if (WindowPlacement::readMaximized(
            basThumbs::ReadIni(section, QLatin1String(MaximizedKey), QStringLiteral("False"))))
        window->showMaximized();
}

QRect frmThumbs::usablePlacement(const QRect &stored, const QRect &current)
{
    // A stored size or place the window cannot be shown at gives way to its own.
    QWidget *window = frame();
    // Inside an MDI area the limit is the parent's rectangle; a top-level window is limited to its
    // screen's available geometry.
    const QRect area = window->parentWidget() ? window->parentWidget()->rect() : window->screen()->availableGeometry();
    const PlacementBounds::Verdict verdict = PlacementBounds::judge(stored, current.size(), area);
    // Position, width and height are each kept or replaced on their own.
    return QRect(verdict.keepPosition ? stored.topLeft() : current.topLeft(),
                 QSize(verdict.keepWidth ? stored.width() : current.width(),
                       verdict.keepHeight ? stored.height() : current.height()));
}

void frmThumbs::savePlacement()
{
    const QString section = QLatin1String(ThumbsPresenter::Section);
    QWidget *window = frame();
    const bool maximized = window->isMaximized();
    // Geometry is saved only in the normal state, so a maximized or minimized size never replaces
    // the stored one; the maximized flag is always written.
    if (!maximized && !window->isMinimized())
        basThumbs::WriteIni(section, QLatin1String(PositionKey), WindowPlacement::format(twipsOf(window->geometry())));
    basThumbs::WriteIni(section, QLatin1String(MaximizedKey), WindowPlacement::formatMaximized(maximized));
}

void frmThumbs::closeEvent(QCloseEvent *event)
{
    // Stopping first makes a running scan end at its next check, before its buttons are deleted.
    m_presenter.stop();
    setBusy(false);
    deleteExtraThumbnails();
    savePlacement();
    event->accept();
}

void frmThumbs::runToolbarCommand(const QString &key)
{
    if (key == QLatin1String("Browse")) {
        m_presenter.selectFolder(false);
    } else if (key == QLatin1String("Edit")) {
        m_presenter.openSelected();
    } else if (key == QLatin1String("Refresh")) {
        m_presenter.loadThumbnails();
    } else if (key == QLatin1String("Exit")) {
        // The program ends at once, but not over unsaved work elsewhere: the
        // frame's windows are asked first, and a cancel keeps everything open.
        if (auto *changes = dynamic_cast<UnsavedChanges *>(window()); changes && !changes->maybeSave())
            return;
        frame()->close();
        ProgramEnd::now();
    }
}

bool frmThumbs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && isPartOfGrid(watched)) {
        // Neither the thumbnails nor the grid scroll by themselves; the wheel
        // over them moves the scroll bar as the wheel over the bar does.
        QCoreApplication::sendEvent(m_vsbSlide, event);
        return true;
    }
    auto *thumb = qobject_cast<QToolButton *>(watched);
    // qobject_cast gives null for other objects, and null is never in m_buttons.
    if (event->type() == QEvent::MouseButtonDblClick && m_buttons.contains(thumb)) {
        // Normally the click before has selected it already.
        thumb->setChecked(true);
        // Runs the Edit command, which opens the selected picture.
        m_toolbarButtons.value(QStringLiteral("Edit"))->trigger();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool frmThumbs::isPartOfGrid(QObject *object) const
{
    return object == m_picFrame || object == m_viewport || object == m_picSlide
           || m_buttons.contains(qobject_cast<QToolButton *>(object));
}

void frmThumbs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutGrid();
}

void frmThumbs::layoutGrid()
{
    // Skipped while minimized, when the widget's size does not describe a usable area.
    if (frame()->isMinimized())
        return;
    // Captions under the pictures may need more than the design height.
    const int toolbarHeight = qMax(Units::toPixels(570), m_tbrMain->sizeHint().height());
    const int statusHeight = Units::toPixels(315);
    m_tbrMain->setGeometry(0, 0, width(), toolbarHeight);
    m_sbrMain->setGeometry(0, height() - statusHeight, width(), statusHeight);
    // The frame fills what the toolbar and status bar leave; qMax keeps its height from going
    // negative in a very small window.
    m_picFrame->setGeometry(0, toolbarHeight, width(), qMax(0, height() - toolbarHeight - statusHeight));
    const QRect inner = m_picFrame->contentsRect();
    m_viewport->setGeometry(inner);
    // The scroll bar runs the full height at the viewport's right edge.
    m_vsbSlide->setGeometry(inner.width() - m_vsbSlide->width(), 0, m_vsbSlide->width(), inner.height());

    const QSize cell = m_buttons.constFirst()->size();
    m_grid = GridLayout::compute(inner.size(), m_vsbSlide->width(), cell, int(m_buttons.size()));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->move(m_grid.position(i));
    m_picSlide->resize(m_grid.slideSize);

    // Every layout returns to the top; scrollTo is called directly, since setValue emits nothing
    // when the value is already 0.
    m_vsbSlide->setValue(0);
    scrollTo(0);
    m_vsbSlide->setMaximum(m_grid.maximum);
    m_vsbSlide->setEnabled(m_grid.scrollEnabled);
    m_vsbSlide->setSingleStep(m_grid.singleStep);
    m_vsbSlide->setPageStep(m_grid.pageStep);
}

void frmThumbs::scrollTo(int value)
{
    m_picSlide->move(0, m_grid.slideTop(value));
}

void frmThumbs::deleteExtraThumbnails()
{
    // Button 0 is never deleted.
    while (m_buttons.size() > 1)
        delete m_buttons.takeLast();
}

void frmThumbs::setBusy(bool busy)
{
    // m_scanning follows every call, but the cursor changes only on a real change, since each
    // override cursor needs its own restore.
    m_scanning = busy;
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmThumbs::setPathText(const QString &text)
{
    m_pathPanel->setText(text);
}

void frmThumbs::setCountText(const QString &text)
{
    m_lblCount->setText(text);
    m_lblCount->adjustSize();
    // The label grows with its text, and its holder with it.
    m_picCount->resize(qMax(Units::toPixels(1815), m_lblCount->width()), m_picCount->height());
}

void frmThumbs::setFileList(const QString &folder, const QStringList &names)
{
    m_filHidden->setProperty("Path", folder);
    m_filHidden->clear();
    m_filHidden->addItems(names);
}

void frmThumbs::clearGrid()
{
    // The slide shrinks to one cell at the top.
    m_picSlide->setGeometry(QRect(QPoint(0, 0), m_buttons.constFirst()->size()));
    m_picSlide->hide();
    m_picSlide->setBackgroundRole(QPalette::Button);
    // The slide gets the buttons' font, since setThumbnail measures captions with the slide's
    // font.
    m_picSlide->setFont(m_buttons.constFirst()->font());
    deleteExtraThumbnails();
}

void frmThumbs::yieldToEvents()
{
    // Runs the pending events and returns without waiting.
    QCoreApplication::processEvents();
}

void frmThumbs::waitForEvents()
{
    // Blocks until at least one event arrives, then runs what has arrived.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void frmThumbs::initProgress()
{
    const QPalette pal = palette();
    m_picProgress->setColors(pal.color(QPalette::Button), pal.color(QPalette::ButtonText));
    m_picProgress->setText(QString());
    const QPoint panel = m_pathPanel->mapTo(this, QPoint(0, 0));
    // Laid over the path panel in form coordinates, one pixel below the status bar's top.
    m_picProgress->setGeometry(panel.x(), m_sbrMain->y() + 1, m_pathPanel->width(), m_sbrMain->height() - 1);
    const QRect inner = m_picProgress->contentsRect();
    m_picProgressSlide->setColors(pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText));
    m_picProgressSlide->setText(QString());
    // The filled bar starts one pixel wide.
    m_picProgressSlide->setGeometry(inner.x(), inner.y(), 1, inner.height());
    m_picProgress->raise();
    m_picProgress->show();
}

void frmThumbs::showProgress(int percent, const QString &text)
{
    const QRect inner = m_picProgress->contentsRect();
    // For example, with an inner width of 200 and 37 percent, the bar is 74 pixels wide.
    m_picProgressSlide->resize(inner.width() * percent / 100, inner.height());
    m_picProgress->setText(text);
    m_picProgressSlide->setText(text);
}

void frmThumbs::hideProgress()
{
    m_picProgress->hide();
}

void frmThumbs::setThumbnail(int index, const QString &tag, const QImage &picture)
{
    // An index past the last button makes a new one that is appended; the presenter passes indices
    // in order, so it lands at that index.
    QToolButton *button = index < m_buttons.size() ? m_buttons.at(index) : nullptr;
    if (!button) {
        button = createThumbnail(index);
        // New buttons copy button 0's size and font.
        button->resize(m_buttons.constFirst()->size());
        button->setFont(m_buttons.constFirst()->font());
        m_buttons.append(button);
    }
    button->setProperty("Tag", tag);
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
    // The caption is fitted to the button's width, measured with the slide's font.
    button->setText(CaptionRule::fit(tag, button->width(), QFontMetrics(m_picSlide->font())));
    button->show();
}

void frmThumbs::selectFirstThumbnail()
{
    // Checking reports index 0 to the presenter through toggled, but only when button 0 was not
    // checked already.
    m_buttons.constFirst()->setChecked(true);
}

void frmThumbs::showGrid()
{
    // Laid out before it is shown, so the buttons appear in place.
    layoutGrid();
    m_picSlide->show();
}

void frmThumbs::finishScan()
{
    emit scanFinished();
}

QString frmThumbs::chooseFolder(const QString &prompt, const QString &initial)
{
    return basThumbs::BrowseForFolder(this, prompt, initial);
}

QColor frmThumbs::thumbnailBack() const
{
    // Both colours go to the ThumbnailMaker that each scan builds.
    return palette().color(QPalette::Button);
}

QColor frmThumbs::thumbnailFore() const
{
    return palette().color(QPalette::WindowText);
}
