/*
 * Puts the main window's edit menu items and cut, copy and paste buttons to work on the active
 * document's text. Each command looks up the active document when it runs and does nothing without
 * one. The buttons only trigger their menu items, so each command's work sits in one slot. Find
 * asks for a word in a modal dialog before it reports the line of the match.
 */
#include "editor/DocumentEditCommands.h"

#include "editor/DocumentHost.h"
#include "editor/ToolbarImage.h"
#include "editor/frmDocument.h"
#include "platform/CommandActions.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>

namespace {

// Qt's long time formats end in the time zone ("HH:mm:ss t"); a time stamp
// in a document reads better without it, as the classic long time did.
QString withoutTimeZone(const QString &format)
{
    // Removes every unquoted run of 't' together with one side of its spacing: "HH:mm:ss t"
    // becomes "HH:mm:ss", "t HH:mm" becomes "HH:mm", and "HH:mm (t)" also loses its brackets,
    // giving "HH:mm".
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quote marks are copied as they are, and a 't' between them is literal text that stays.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == u't')
            ++end;
        // A zone written as "(t)" takes its brackets with it.
        if (result.endsWith(u'(') && end < format.size() && format.at(end) == u')') {
            result.chop(1);
            ++end;
        }
        // Spaces before the zone go, and the spaces after it are skipped only when there were none
        // before, so "a t b" keeps one space and becomes "a b".
        const qsizetype before = result.size();
        while (result.endsWith(u' '))
            result.chop(1);
        if (result.size() == before) {
            while (end < format.size() && format.at(end) == u' ')
                ++end;
        }
        i = end;
    }
    return result;
}

} // namespace

// Menu items are made first because the buttons connect to them.
DocumentEditCommands::DocumentEditCommands(DocumentHost *host, QToolBar *toolbar)
    : QObject(host->window())
    , m_host(host)
{
    createMenuItems();
    createButtons(toolbar);
}

void DocumentEditCommands::createMenuItems()
{
    using CommandActions::makeMenuItem;
    QWidget *window = m_host->window();
    m_cutItem = makeMenuItem(window, "mnuEditCut", "C&ortar", "Ctrl+O");
    connect(m_cutItem, &QAction::triggered, this, &DocumentEditCommands::cut);
    m_copyItem = makeMenuItem(window, "mnuEditCopy", "Cop&iar", "Ctrl+I");
    connect(m_copyItem, &QAction::triggered, this, &DocumentEditCommands::copy);
    m_pasteItem = makeMenuItem(window, "mnuEditPaste", "&Pegar", "Ctrl+P");
    connect(m_pasteItem, &QAction::triggered, this, &DocumentEditCommands::paste);
    m_timeItem = makeMenuItem(window, "mnuEditTime", "&Hora y Fecha");
    connect(m_timeItem, &QAction::triggered, this, &DocumentEditCommands::insertTimeStamp);
    m_findItem = makeMenuItem(window, "mnuEditFind", "B&uscar");
    connect(m_findItem, &QAction::triggered, this, &DocumentEditCommands::find);
}

void DocumentEditCommands::createButtons(QToolBar *toolbar)
{
    // A button runs its menu item, so both count as the one command.
    using CommandActions::makeToolbarButton;
    m_cutButton = makeToolbarButton(toolbar, "Knippen", "Cortar", toolbarImage("Cut"));
    connect(m_cutButton, &QAction::triggered, m_cutItem, &QAction::trigger);
    m_copyButton = makeToolbarButton(toolbar, "Kopieeren", "Copiar", toolbarImage("Copy"));
    connect(m_copyButton, &QAction::triggered, m_copyItem, &QAction::trigger);
    m_pasteButton = makeToolbarButton(toolbar, "Plakken", "Pegar", toolbarImage("Paste"));
    connect(m_pasteButton, &QAction::triggered, m_pasteItem, &QAction::trigger);
}

RichTextBox *DocumentEditCommands::activeText() const
{
    frmDocument *document = m_host->activeDocument();
    // nullptr both when no child is open and when the active child is not a document.
    return document ? document->rtfText() : nullptr;
}

void DocumentEditCommands::cut()
{
    RichTextBox *text = activeText();
    if (!text)
        return;
    // The selection reaches the clipboard before it is cleared, so the cut text is not lost.
    QGuiApplication::clipboard()->setMimeData(text->selectionMimeData());
    text->setSelText(QString());
}

void DocumentEditCommands::copy()
{
    if (RichTextBox *text = activeText())
        QGuiApplication::clipboard()->setMimeData(text->selectionMimeData());
}

void DocumentEditCommands::paste()
{
    // RTF first, then HTML, then plain text; nothing usable pastes nothing.
    if (RichTextBox *text = activeText())
        text->paste();
}

void DocumentEditCommands::insertTimeStamp()
{
    if (RichTextBox *text = activeText())
        text->setSelText(timeStamp(QDateTime::currentDateTime(), QLocale()));
}

QString DocumentEditCommands::timeStamp(const QDateTime &when, const QLocale &locale)
{
    // With a long time format of "HH:mm:ss t", the time part is written with "HH:mm:ss", so
    // 2:05:09 PM in a 24-hour locale gives "14:05:09", a space, then the short date.
    return locale.toString(when.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat))) + u' '
           + locale.toString(when.date(), QLocale::ShortFormat);
}

void DocumentEditCommands::find()
{
    // The word is asked for before the document is looked up, so the search runs in whichever
    // document is active once the modal dialog closes; with none, no message is shown.
    const QString word = askForWord();
    RichTextBox *text = activeText();
    if (!text)
        return;
    const int position = text->find(word);
    // A negative position means no match; otherwise the position is turned into a line number for
    // the message.
    if (position < 0)
        showMessage(QString::fromUtf8(NotFoundMessage));
    else
        showMessage(QString::fromUtf8(FoundMessage) + QString::number(text->getLineFromChar(position)));
}

QString DocumentEditCommands::askForWord()
{
    QInputDialog input(m_host->window());
    input.setWindowTitle(QString::fromUtf8(FindTitle));
    input.setLabelText(QString::fromUtf8(FindPrompt));
    input.setTextValue(QString());
    // Cancelling gives an empty string.
    return input.exec() == QDialog::Accepted ? input.textValue() : QString();
}

void DocumentEditCommands::showMessage(const QString &text)
{
    // Modal, parented to the main window, with the shared title and no icon.
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(MessageTitle), text, QMessageBox::Ok, m_host->window());
    box.exec();
}
