/*
 * Shows a label and a cancel button in the status bar, both hidden until a watched document's text
 * reports progress. Each report moves that text to the end of a busy list. The label describes the
 * last entry: its save when one runs, otherwise its load. An entry leaves the list when its load
 * and save have both ended or its text is destroyed, and the widgets hide once the list is empty.
 */
#include "editor/FileProgress.h"

#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

FileProgress::FileProgress(QStatusBar *bar)
    : QObject(bar)
    , m_label(new QLabel(bar))
    , m_cancel(new QPushButton(QString::fromUtf8(CancelCaption), bar))
{
    m_label->setObjectName(QStringLiteral("lblFileProgress"));
    m_cancel->setObjectName(QStringLiteral("cmdCancelFile"));
    // A click on it must not take the focus from the document.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_label);
    bar->addWidget(m_cancel);
    m_label->hide();
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &FileProgress::cancelShown);
}

void FileProgress::watch(QWidget *form)
{
    auto *document = qobject_cast<frmDocument *>(form);
    if (!document)
        return;
    RichTextBox *text = document->rtfText();
    connect(text, &RichTextBox::loadProgressChanged, this, [this, text] { noteProgress(text); });
    connect(text, &RichTextBox::saveProgressChanged, this, [this, text] { noteProgress(text); });
    // A load may go on under a save, and the other way round.
    connect(text, &RichTextBox::loadEnded, this, [this, text] {
        if (!text->isSaving())
            forget(text);
    });
    connect(text, &RichTextBox::saveEnded, this, [this, text] {
        if (!text->isLoading())
            forget(text);
    });
    connect(text, &QObject::destroyed, this, &FileProgress::forget);
}

void FileProgress::noteProgress(RichTextBox *text)
{
    // Moving the text to the end keeps one entry per text with the latest reporter last: with A
    // and B busy, a report from A gives B, A.
    m_busy.removeOne(text);
    m_busy.append(text);
    showLatest();
}

void FileProgress::forget(QObject *text)
{
    // Compared as QObject pointers, because destroyed() hands over a text whose RichTextBox part
    // is already gone.
    m_busy.removeIf([text](const RichTextBox *busy) { return static_cast<const QObject *>(busy) == text; });
    showLatest();
}

void FileProgress::cancelShown()
{
    if (m_busy.isEmpty())
        return;
    RichTextBox *latest = m_busy.constLast();
    // As in the label, a running save is chosen over a load.
    if (latest->isSaving())
        latest->cancelSaving();
    else
        latest->cancelLoading();
}

void FileProgress::showLatest()
{
    const bool shown = !m_busy.isEmpty();
    if (shown) {
        const RichTextBox *latest = m_busy.constLast();
        const bool saving = latest->isSaving();
        // A save at 42 percent reads SaveText followed by "42%".
        m_label->setText(QString::fromUtf8(saving ? SaveText : OpenText)
                         + QString::number(saving ? latest->savePercent() : latest->loadPercent()) + u'%');
    }
    m_label->setVisible(shown);
    m_cancel->setVisible(shown);
}
