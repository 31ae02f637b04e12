#include "editor/DocumentCommands.h"

#include "editor/DocumentHost.h"
#include "editor/frmDocument.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>

namespace {

struct NamedColor
{
    const char *caption;
    const char *suffix;
    QColor color;
};

const NamedColor Colors[] = {
    {"Rojo", "Rood", QColor(255, 0, 0)},
    {"Azul", "Blauw", QColor(0, 0, 255)},
    {"Amarillo", "Geel", QColor(255, 255, 0)},
    {"Verde", "Groen", QColor(0, 255, 0)},
    {"Negro", "Zwart", QColor(0, 0, 0)},
    {"Blanco", "Wit", QColor(255, 255, 255)},
    {"Morado", "Paars", QColor(255, 0, 255)},
    {"Naranja", "Oranje", QColor(255, 128, 0)},
    {"Azul Marino", "Donkerblauw", QColor(0, 0, 192)},
};

// Toolbar keys that run a menu command of the main window.
struct MenuCommand
{
    const char *key;
    const char *menuItem;
};

const MenuCommand MenuCommands[] = {
    {"Nieuw", "mnuFileNew"},   {"Openen", "mnuFileOpen"},    {"Opslaan", "mnuFileSave"},  {"Afdrukken", "mnuFilePrint"},
    {"Knippen", "mnuEditCut"}, {"Kopieeren", "mnuEditCopy"}, {"Plakken", "mnuEditPaste"},
};

} // namespace

DocumentCommands::DocumentCommands(DocumentHost *host)
    : QObject(host->hostWindow())
    , m_host(host)
{
    for (const MenuCommand &command : MenuCommands)
        m_menuCommands.insert(QLatin1String(command.key), host->menuItem(QLatin1String(command.menuItem)));
    connect(host->formattingToolBar(), &QToolBar::actionTriggered, this,
            [this](QAction *button) { dispatch(button->objectName()); });

    QComboBox *fonts = host->fontList();
    QComboBox *sizes = host->sizeList();
    // A choice applies also when it repeats the current entry, hence both signals.
    connect(fonts, &QComboBox::currentIndexChanged, this, &DocumentCommands::applyFontName);
    connect(fonts, &QComboBox::activated, this, &DocumentCommands::applyFontName);
    connect(sizes, &QComboBox::currentIndexChanged, this, &DocumentCommands::applyFontSize);
    connect(sizes, &QComboBox::activated, this, &DocumentCommands::applyFontSize);
    fonts->installEventFilter(this);
    sizes->installEventFilter(this);

    QWidget *window = host->hostWindow();
    fillColorMenu(window->findChild<QMenu *>(QStringLiteral("mnuOpmaakVoorgrond")),
                  QStringLiteral("mnuOpmaakVoorgrond"), &RichTextBox::setSelColor);
    fillColorMenu(window->findChild<QMenu *>(QStringLiteral("mnuOpmaakAchtergrond")),
                  QStringLiteral("mnuOpmaakAchtergrond"), &RichTextBox::setBackColor);
}

RichTextBox *DocumentCommands::activeText() const
{
    frmDocument *document = m_host->activeDocument();
    return document ? document->rtfText() : nullptr;
}

void DocumentCommands::dispatch(const QString &key)
{
    if (QAction *item = m_menuCommands.value(key)) {
        item->trigger();
        return;
    }
    if (key == QLatin1String("Dik"))
        toggle(&RichTextBox::selBold, &RichTextBox::setSelBold);
    else if (key == QLatin1String("Schuin"))
        toggle(&RichTextBox::selItalic, &RichTextBox::setSelItalic);
    else if (key == QLatin1String("Onderstreept"))
        toggle(&RichTextBox::selUnderline, &RichTextBox::setSelUnderline);
    else if (key == QLatin1String("Align Left") || key == QLatin1String("Center")
             || key == QLatin1String("Align Right")) {
        if (RichTextBox *text = activeText()) {
            text->setSelAlignment(key == QLatin1String("Center")        ? RichTextBox::AlignCenter
                                  : key == QLatin1String("Align Right") ? RichTextBox::AlignRight
                                                                        : RichTextBox::AlignLeft);
        }
    } else if (key == QLatin1String("Help2"))
        showHelp();
}

void DocumentCommands::toggle(RichTextBox::TriState (RichTextBox::*read)() const, void (RichTextBox::*write)(bool))
{
    RichTextBox *text = activeText();
    if (!text)
        return;
    // A mixed selection stays mixed: there is no single state to turn round.
    using State = RichTextBox::TriState;
    const State before = (text->*read)();
    if (before != State::Mixed)
        (text->*write)(before == State::False);
}

void DocumentCommands::applyFontName(int index)
{
    RichTextBox *text = activeText();
    if (text && index >= 0)
        text->setSelFontName(m_host->fontList()->itemText(index));
}

void DocumentCommands::applyFontSize(int index)
{
    RichTextBox *text = activeText();
    if (text && index >= 0)
        text->setSelFontSize(m_host->sizeList()->itemText(index).toDouble());
}

void DocumentCommands::fillColorMenu(QMenu *menu, const QString &namePrefix, void (RichTextBox::*apply)(const QColor &))
{
    for (const NamedColor &color : Colors) {
        QAction *item = menu->addAction(QString::fromUtf8(color.caption));
        item->setObjectName(namePrefix + QLatin1String(color.suffix));
        const QColor value = color.color;
        connect(item, &QAction::triggered, this, [this, apply, value] {
            if (RichTextBox *text = activeText())
                (text->*apply)(value);
        });
    }
}

void DocumentCommands::showHelp()
{
    QWidget *window = m_host->hostWindow();
    QMessageBox box(QMessageBox::Information, window->windowTitle(), QString::fromUtf8(HelpMessage), QMessageBox::Ok,
                    window);
    box.exec();
}

bool DocumentCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The lists change only by choosing an entry: typed characters are dropped.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
