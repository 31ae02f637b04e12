#include "editor/DocumentEditCommands.h"

#include "editor/DocumentHost.h"
#include "editor/frmDocument.h"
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
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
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
        if (result.endsWith(u'(') && end < format.size() && format.at(end) == u')') {
            result.chop(1);
            ++end;
        }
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

DocumentEditCommands::DocumentEditCommands(DocumentHost *host)
    : QObject(host->hostWindow())
    , m_host(host)
{
    const auto item = [host](const char *name) { return host->menuItem(QLatin1String(name)); };
    connect(item("mnuEditCut"), &QAction::triggered, this, &DocumentEditCommands::cut);
    connect(item("mnuEditCopy"), &QAction::triggered, this, &DocumentEditCommands::copy);
    connect(item("mnuEditPaste"), &QAction::triggered, this, &DocumentEditCommands::paste);
    connect(item("mnuEditTime"), &QAction::triggered, this, &DocumentEditCommands::insertTimeStamp);
    connect(item("mnuEditFind"), &QAction::triggered, this, &DocumentEditCommands::find);
}

RichTextBox *DocumentEditCommands::activeText() const
{
    frmDocument *document = m_host->activeDocument();
    return document ? document->rtfText() : nullptr;
}

void DocumentEditCommands::cut()
{
    RichTextBox *text = activeText();
    if (!text)
        return;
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
    return locale.toString(when.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat))) + u' '
           + locale.toString(when.date(), QLocale::ShortFormat);
}

void DocumentEditCommands::find()
{
    const QString word = askForWord();
    RichTextBox *text = activeText();
    if (!text)
        return;
    const int position = text->find(word);
    if (position < 0)
        showMessage(QString::fromUtf8(NotFoundMessage));
    else
        showMessage(QString::fromUtf8(FoundMessage) + QString::number(text->getLineFromChar(position)));
}

QString DocumentEditCommands::askForWord()
{
    QInputDialog input(m_host->hostWindow());
    input.setWindowTitle(QString::fromUtf8(FindTitle));
    input.setLabelText(QString::fromUtf8(FindPrompt));
    input.setTextValue(QString());
    return input.exec() == QDialog::Accepted ? input.textValue() : QString();
}

void DocumentEditCommands::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(MessageTitle), text, QMessageBox::Ok, m_host->hostWindow());
    box.exec();
}
