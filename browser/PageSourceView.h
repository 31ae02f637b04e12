#pragma once

#include "browser/ErrorReport.h"

#include <QObject>

class InternetTransfer;
class QComboBox;
class QWidget;
class RichTextBox;
class WebBrowserControl;

// The browser's source and links views: the markup of the page, or the
// source of a linked document fetched anew, as plain text in place of the
// page; and the page's links listed on the links bar, which lies over the
// favourites strip. Printing and saving act on the source shown.
class PageSourceView : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxListedLinks = 101;
    // The number a failed print reports.
    static constexpr int PrinterErrorNumber = 482;

    // The source text goes into the browser at the page's place, the links
    // bar into the favourites strip.
    PageSourceView(WebBrowserControl *page, InternetTransfer *transfer, QWidget *browser, QWidget *strip);

    RichTextBox *sourceText() const { return m_text1; }
    QWidget *linksBar() const { return m_picLinksListContainer; }
    QComboBox *linksList() const { return m_cboLinksList; }
    // The source is shown in place of the page.
    bool isShown() const;

    void showCurrentHtml();
    // The links of the page, at most MaxListedLinks, with the page in view.
    void listLinks();
    void showLinkHtml();
    void print();
    void save();
    // The page in view again with its commands; the source text is emptied.
    void showPage();

signals:
    void sourceShown();
    void pageShown();
    void message(const QString &text);
    void failed(const QString &procedure, const Failure &failure);

private:
    void createLinksBar(QWidget *strip);
    void showSourceText(const QString &text);

    WebBrowserControl *m_page;
    InternetTransfer *m_transfer;
    RichTextBox *m_text1;
    QWidget *m_picLinksListContainer = nullptr;
    QComboBox *m_cboLinksList = nullptr;
    // The commands are set for the source, whether or not it is on screen.
    bool m_sourceCommands = false;
};
