#include "editor/frmDocument.h"

#include "platform/DefaultPrinter.h"
#include "platform/Forms.h"
#include "platform/RichTextBox.h"
#include "platform/SaveQuestion.h"
#include "platform/Units.h"

#include <QCloseEvent>
#include <QLocale>

frmDocument::frmDocument(QWidget *parent)
    : QWidget(parent)
    , m_rtfText(new RichTextBox(this))
{
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(QStringLiteral("frmDocument"));
    Forms::resizeTwips(this, 4680, 3195);

    m_rtfText->setObjectName(QStringLiteral("rtfText"));
    QFont defaultFont(QStringLiteral("Times New Roman"));
    defaultFont.setPointSize(12);
    m_rtfText->document()->setDefaultFont(defaultFont);
    m_rtfText->setBackColor(Qt::white);
    // The printer is asked when the page is first needed (saving, printing),
    // not for every document made.
    m_rtfText->setDefaultPageSetup(
        [paper = DefaultPrinter::paperSizeLater()] { return PageSetup::forPaper(paper(), QLocale()); });
    m_rtfText->moveTwips(0, 0, 3000, 1995);
    setFocusProxy(m_rtfText);
    layoutText();
}

bool frmDocument::isModified() const
{
    return m_rtfText->committedDocument()->isModified();
}

bool frmDocument::isUntouched() const
{
    return isUntitled() && !isModified() && m_rtfText->document()->isEmpty() && !m_rtfText->isLoading();
}

void frmDocument::setFilePath(const QString &path)
{
    m_filePath = path;
    setWindowTitle(path);
}

bool frmDocument::maybeSave()
{
    // A save on its way ends first (closing and quitting wait for it), and
    // its outcome decides whether there is anything left to ask about.
    m_rtfText->waitForSave();
    return SaveQuestion::allowsClosing(this, windowTitle(), isModified(), [this] {
        emit saveRequested(this);
        // Saving marks the text unmodified; a cancelled or failed save does not.
        return !isModified();
    });
}

void frmDocument::closeEvent(QCloseEvent *event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void frmDocument::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutText();
}

void frmDocument::layoutText()
{
    // A margin of 100 twips on every side; a window too small for that keeps
    // the control where it was.
    const int width = Units::toTwips(this->width()) - 200;
    const int height = Units::toTwips(this->height()) - 200;
    if (width < 0 || height < 0)
        return;
    m_rtfText->moveTwips(100, 100, width, height);
    if (width - 400 >= 0)
        m_rtfText->setRightMargin(width - 400);
}
