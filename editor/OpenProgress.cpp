/*
 * Shows a label and a cancel button in the status bar for documents whose text is loading, both
 * hidden until some load reports progress. Loading texts are kept in the order of their first
 * report. The label shows the last one's percentage, and the button cancels that load. An entry is
 * dropped when its load ends or its text is destroyed.
 */
#include "editor/OpenProgress.h"

#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

OpenProgress::OpenProgress(QStatusBar *bar)
    : QObject(bar)
    , m_label(new QLabel(bar))
    , m_cancel(new QPushButton(QString::fromUtf8(CancelCaption), bar))
{
    m_label->setObjectName(QStringLiteral("lblOpenProgress"));
    m_cancel->setObjectName(QStringLiteral("cmdCancelOpen"));
    // A click on it must not take the focus from the document.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_label);
    bar->addWidget(m_cancel);
    m_label->hide();
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &OpenProgress::cancelShown);
}

void OpenProgress::watch(QWidget *form)
{
    auto *document = qobject_cast<frmDocument *>(form);
    if (!document)
        return;
    RichTextBox *text = document->rtfText();
    connect(text, &RichTextBox::loadProgressChanged, this, [this, text] { noteProgress(text); });
    connect(text, &RichTextBox::loadEnded, this, [this, text] { forget(text); });
    connect(text, &QObject::destroyed, this, &OpenProgress::forget);
}

void OpenProgress::noteProgress(RichTextBox *text)
{
    // A text already listed keeps its place: with A, then B, loading, a later report from A still
    // leaves B shown.
    if (!m_loading.contains(text))
        m_loading.append(text);
    showLatest();
}

void OpenProgress::forget(QObject *text)
{
    // Compared as QObject pointers, because destroyed() hands over a text whose RichTextBox part
    // is already gone.
    m_loading.removeIf([text](const RichTextBox *loading) { return static_cast<const QObject *>(loading) == text; });
    showLatest();
}

void OpenProgress::cancelShown()
{
    if (!m_loading.isEmpty())
        m_loading.constLast()->cancelLoading();
}

void OpenProgress::showLatest()
{
    const bool shown = !m_loading.isEmpty();
    if (shown) {
        const RichTextBox *latest = m_loading.constLast();
        m_label->setText(QString::fromUtf8(ProgressText) + QString::number(latest->loadPercent()) + u'%');
    }
    m_label->setVisible(shown);
    m_cancel->setVisible(shown);
}
