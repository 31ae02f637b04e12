/*
 * Connects the document toolbar's style, alignment and help buttons, the font and size lists and
 * the colour menus to the host's active document. Each command acts on that document's rich text
 * box and does nothing when no document is active. After every command, and on each selection
 * change in the followed document, showFormatting sets the buttons' pressed state from the
 * selection. The buttons therefore show what the text says rather than the last click.
 */
#include "editor/DocumentCommands.h"

#include "editor/DocumentHost.h"
#include "editor/ToolbarImage.h"
#include "editor/frmDocument.h"
#include "platform/CommandActions.h"
#include "platform/InformationBox.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

namespace {

// A colour menu entry: the caption shown, the suffix appended to the menu's object name, and the
// colour applied.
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

} // namespace

// m_alignment is created in the initializer list because makeAlignButton adds each alignment
// button to it. The object is owned by the host window.
DocumentCommands::DocumentCommands(DocumentHost *host, QToolBar *toolbar, QComboBox *fonts, QComboBox *sizes)
    : QObject(host->window())
    , m_host(host)
    , m_fonts(fonts)
    , m_sizes(sizes)
    , m_alignment(new QActionGroup(this))
{
    m_bold = makeStyleButton(toolbar, "Dik", "Negrita", "Bold", &RichTextBox::selBold, &RichTextBox::setSelBold);
    m_italic =
        makeStyleButton(toolbar, "Schuin", "Itálica", "Italic", &RichTextBox::selItalic, &RichTextBox::setSelItalic);
    m_underline = makeStyleButton(toolbar, "Onderstreept", "Subrayar", "Underline", &RichTextBox::selUnderline,
                                  &RichTextBox::setSelUnderline);

    // Pressing one alignment releases the others; a mixed selection presses none.
    m_alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    m_alignLeft = makeAlignButton(toolbar, "Align Left", "Alinear a la izquierda", RichTextBox::AlignLeft);
    m_center = makeAlignButton(toolbar, "Center", "Centrar", RichTextBox::AlignCenter);
    m_alignRight = makeAlignButton(toolbar, "Align Right", "Alinear a la derecha", RichTextBox::AlignRight);

    m_help = CommandActions::makeToolbarButton(toolbar, "Help2", "Ayuda", toolbarImage("Help2"));
    connect(m_help, &QAction::triggered, this, &DocumentCommands::showHelp);

    connectLists();
    connect(host, &DocumentHost::activeDocumentChanged, this, &DocumentCommands::followDocument);
}

QAction *DocumentCommands::makeStyleButton(QToolBar *toolbar, const char *key, const char *tooltip, const char *image,
                                           Read read, Write write)
{
    QAction *button = CommandActions::makeToolbarButton(toolbar, key, tooltip, toolbarImage(image));
    button->setCheckable(true);
    // read and write are member pointers, so one toggle serves bold, italic and underline alike.
    connect(button, &QAction::triggered, this, [this, read, write] { toggle(read, write); });
    return button;
}

QAction *DocumentCommands::makeAlignButton(QToolBar *toolbar, const char *key, const char *tooltip, int alignment)
{
    QAction *button = CommandActions::makeToolbarButton(toolbar, key, tooltip, toolbarImage(key));
    button->setCheckable(true);
    m_alignment->addAction(button);
    connect(button, &QAction::triggered, this, [this, alignment] { align(alignment); });
    return button;
}

void DocumentCommands::connectLists()
{
    // A choice applies also when it repeats the current entry, hence both signals.
    connect(m_fonts, &QComboBox::currentIndexChanged, this, &DocumentCommands::applyFontName);
    connect(m_fonts, &QComboBox::activated, this, &DocumentCommands::applyFontName);
    connect(m_sizes, &QComboBox::currentIndexChanged, this, &DocumentCommands::applyFontSize);
    connect(m_sizes, &QComboBox::activated, this, &DocumentCommands::applyFontSize);
    // The filter drops typed characters; see eventFilter.
    m_fonts->installEventFilter(this);
    m_sizes->installEventFilter(this);
}

RichTextBox *DocumentCommands::activeText() const
{
    // Null when the host has no active document; every command checks for this.
    frmDocument *document = m_host->activeDocument();
    return document ? document->rtfText() : nullptr;
}

void DocumentCommands::toggle(Read read, Write write)
{
    // A mixed selection stays mixed: there is no single state to turn round.
    if (RichTextBox *text = activeText()) {
        using State = RichTextBox::TriState;
        const State before = (text->*read)();
        // False turns the style on and True turns it off.
        if (before != State::Mixed)
            (text->*write)(before == State::False);
    }
    // The click pressed or released the button; it shows what the text says.
    showFormatting();
}

void DocumentCommands::align(int alignment)
{
    if (RichTextBox *text = activeText())
        text->setSelAlignment(alignment);
    showFormatting();
}

void DocumentCommands::followDocument(frmDocument *document)
{
    // The old selection watch is dropped first, so a document no longer followed stops updating
    // the buttons. A null document leaves no watch, and every button is released.
    disconnect(m_selectionWatch);
    m_shownDocument = document;
    if (document)
        m_selectionWatch =
            connect(document->rtfText(), &RichTextBox::selChange, this, &DocumentCommands::showFormatting);
    showFormatting();
}

void DocumentCommands::showFormatting()
{
    // Reads the document followDocument last received, not the host's active one.
    const RichTextBox *text = m_shownDocument ? m_shownDocument->rtfText() : nullptr;
    const auto pressed = [text](Read read) { return text && (text->*read)() == RichTextBox::TriState::True; };
    m_bold->setChecked(pressed(&RichTextBox::selBold));
    m_italic->setChecked(pressed(&RichTextBox::selItalic));
    m_underline->setChecked(pressed(&RichTextBox::selUnderline));
    const auto aligned = [text](int alignment) { return text && text->selAlignment() == alignment; };
    m_alignLeft->setChecked(aligned(RichTextBox::AlignLeft));
    m_center->setChecked(aligned(RichTextBox::AlignCenter));
    m_alignRight->setChecked(aligned(RichTextBox::AlignRight));
}

void DocumentCommands::applyFontName(int index)
{
    RichTextBox *text = activeText();
    // An index of -1, as when the list has no current entry, applies nothing.
    if (text && index >= 0)
        text->setSelFontName(m_fonts->itemText(index));
}

void DocumentCommands::applyFontSize(int index)
{
    RichTextBox *text = activeText();
    // The size comes from the entry's text, so "10.5" gives 10.5.
    if (text && index >= 0)
        text->setSelFontSize(m_sizes->itemText(index).toDouble());
}

void DocumentCommands::addColorMenus(QMenu *menu)
{
    addColorMenu(menu, "mnuOpmaakVoorgrond", "&Color de Fuente", &RichTextBox::setSelColor);
    addColorMenu(menu, "mnuOpmaakAchtergrond", "&Fondo", &RichTextBox::setBackColor);
}

void DocumentCommands::addColorMenu(QMenu *menu, const char *name, const char *caption, ApplyColor apply)
{
    QMenu *colors = menu->addMenu(QString::fromUtf8(caption));
    colors->setObjectName(QLatin1String(name));
    for (const NamedColor &color : Colors) {
        QAction *item = colors->addAction(QString::fromUtf8(color.caption));
        // The object name joins the menu name and the suffix: mnuOpmaakVoorgrond and Rood give
        // mnuOpmaakVoorgrondRood.
        item->setObjectName(QLatin1String(name) + QLatin1String(color.suffix));
        // The colour is copied into each connection, so every entry keeps its own value.
        const QColor value = color.color;
        connect(item, &QAction::triggered, this, [this, apply, value] {
            if (RichTextBox *text = activeText())
                (text->*apply)(value);
        });
    }
}

void DocumentCommands::showHelp()
{
    InformationBox::show(m_host->window(), QString::fromUtf8(HelpMessage));
}

bool DocumentCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The lists change only by choosing an entry: typed characters are dropped.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys whose text starts with a printable character are dropped. Arrows, Enter and
        // other keys with empty or control text still reach the list.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
