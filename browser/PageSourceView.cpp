/*
 * Switches the browser's page area between the live page and a plain-text source box at the same
 * place, and fills the links bar from the page. The source box is made first and lowered beneath
 * the window's other controls; the links bar goes into the strip. m_sourceCommands records whether
 * the source's commands are in force, which can differ from the screen because listing links shows
 * the page again without clearing it; sourceShown and pageShown are emitted as it turns on and
 * off.
 */
#include "browser/PageSourceView.h"

#include "browser/BrowserLayout.h"
#include "browser/BrowserWidgets.h"
#include "platform/DefaultPrinter.h"
#include "platform/Forms.h"
#include "platform/InternetTransfer.h"
#include "platform/MousePointer.h"
#include "platform/RichTextBox.h"
#include "platform/WebBrowserControl.h"

#include <QComboBox>
#include <QLabel>
#include <QPagedPaintDevice>

using namespace BrowserWidgets;

namespace {

// Design place of the page and of the source shown in its stead, in twips.
constexpr int SourceTop = 1350;

} // namespace

PageSourceView::PageSourceView(WebBrowserControl *page, InternetTransfer *transfer, QWidget *browser, QWidget *strip)
    : QObject(browser)
    , m_page(page)
    , m_transfer(transfer)
    , m_text1(new RichTextBox(browser))
{
    m_text1->setObjectName(QStringLiteral("Text1"));
    // Plain text only, so markup is shown as written instead of rendered.
    m_text1->setAcceptRichText(false);
    Forms::place(m_text1, 30, SourceTop, 5385, 2985);
    // Beneath everything else in the window, as the first control made.
    m_text1->lower();
    createLinksBar(strip);
}

void PageSourceView::createLinksBar(QWidget *strip)
{
    m_picLinksListContainer = pictureBox(strip, QStringLiteral("picLinksListContainer"));
    // The colours come from the strip's parent, so the strip must already have a parent widget.
    const QPalette &colors = strip->parentWidget()->palette();
    Forms::setBackground(m_picLinksListContainer, colors.color(QPalette::Inactive, QPalette::Mid));
    Forms::setTextColor(m_picLinksListContainer, colors.color(QPalette::WindowText));
    Forms::place(m_picLinksListContainer, 0, BrowserLayout::LinksBarTop, 11880, BrowserLayout::LinksBarHeight);
    m_cboLinksList = new QComboBox(m_picLinksListContainer);
    m_cboLinksList->setObjectName(QStringLiteral("cboLinksList"));
    // Editable without insertion or completion, so an address typed here can be shown by
    // showLinkHtml while the list keeps only the page's links.
    m_cboLinksList->setEditable(true);
    m_cboLinksList->setInsertPolicy(QComboBox::NoInsert);
    m_cboLinksList->setCompleter(nullptr);
    setListBackground(m_cboLinksList, ListBlue);
    Forms::place(m_cboLinksList, BrowserLayout::LinksListLeft, 60, 5115, 315);
    QLabel *lblLinks =
        placedLabel(m_picLinksListContainer, QStringLiteral("lblLinks"), QStringLiteral("Enlaces:"), 60, 120, 825, 165);
    Forms::setTextColor(lblLinks, QColor(0, 0, 128));
}

bool PageSourceView::isShown() const
{
    // Any hidden page counts as the source shown, whatever the text box holds.
    return m_page->isHidden();
}

void PageSourceView::showCurrentHtml()
{
    MousePointer::showBusy();
    m_picLinksListContainer->show();
    m_text1->clear();
    // A page whose body cannot be read shows as empty source.
    showSourceText(m_page->bodyInnerHtml().value_or(QString()));
    MousePointer::showNormal();
}

void PageSourceView::showSourceText(const QString &text)
{
    m_text1->setPlainText(text);
    m_page->hide();
    m_text1->show();
    m_sourceCommands = true;
    emit sourceShown();
    m_text1->setFocus();
}

void PageSourceView::listLinks()
{
    MousePointer::showBusy();
    m_page->show();
    m_text1->hide();
    m_picLinksListContainer->show();
    m_cboLinksList->clear();
    // mid keeps at most the first MaxListedLinks, 101; a shorter list is taken whole.
    m_cboLinksList->addItems(m_page->links().mid(0, MaxListedLinks));
    MousePointer::showNormal();
    if (m_cboLinksList->count() > 0) {
        m_cboLinksList->setCurrentIndex(0);
        // m_sourceCommands is left as it was, so a later showPage still restores the page's
        // commands.
        m_page->setFocus();
    } else {
        emit message(QStringLiteral("No hay enlaces"));
    }
}

void PageSourceView::showLinkHtml()
{
    const QString address = m_cboLinksList->currentText();
    if (address.isEmpty()) {
        emit message(QStringLiteral("Todavía no ha listado enlaces"));
        return;
    }
    MousePointer::showBusy();
    m_picLinksListContainer->show();
    m_text1->clear();
    // A fetch that returns nothing shows as empty source, with no message.
    showSourceText(m_transfer->openUrl(address).value_or(QString()));
    MousePointer::showNormal();
}

void PageSourceView::print()
{
    // Needs both a listed link and source text; after showCurrentHtml alone the list can still be
    // empty and printing is refused.
    if (m_cboLinksList->count() == 0) {
        emit message(QStringLiteral("Todavía no hay documentos HTML"));
        return;
    }
    if (m_text1->toPlainText().isEmpty()) {
        emit message(QStringLiteral("Todavía no tiene documentos HTML o el documento HTML está vacío"));
        return;
    }
    const std::unique_ptr<QPagedPaintDevice> printer = DefaultPrinter::create();
    // An empty string means the print went through; any other text becomes the failure's
    // description under PrinterErrorNumber.
    const QString failure = DefaultPrinter::printSelection(m_text1, printer.get());
    if (!failure.isEmpty())
        emit failed(QStringLiteral("mnuLinkPrintHTMLDoc_Click"), {PrinterErrorNumber, failure});
}

void PageSourceView::save()
{
    if (m_cboLinksList->count() == 0)
        emit message(QStringLiteral("No HTML document yet"));
    else if (m_text1->toPlainText().isEmpty())
        emit message(QStringLiteral("Todavía no tiene documentos HTML o el documento HTML está vacío"));
}

void PageSourceView::showPage()
{
    // Listing links brings the page back on screen but leaves the source's
    // commands in place; only a page whose commands are back is restored.
    if (!m_page->isHidden() && !m_sourceCommands) {
        // The text box is hidden but keeps its text, and no signal is sent.
        m_text1->hide();
        return;
    }
    m_picLinksListContainer->show();
    m_text1->clear();
    m_text1->hide();
    m_page->show();
    m_sourceCommands = false;
    emit pageShown();
}
