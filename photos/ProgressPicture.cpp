/*
 * Paints one line of text on a flat back colour inside the frame's contents, then lets QFrame draw
 * the border.
 */
#include "photos/ProgressPicture.h"

#include "platform/Numbers.h"

#include <QPainter>

ProgressPicture::ProgressPicture(QWidget *parent)
    : QFrame(parent)
{
    setColors(palette().color(QPalette::Button), palette().color(QPalette::ButtonText));
}

void ProgressPicture::setColors(const QColor &back, const QColor &fore)
{
    m_back = back;
    m_fore = fore;
    update();
}

void ProgressPicture::setText(const QString &text)
{
    m_text = text;
    update();
}

int ProgressPicture::textTop() const
{
    // Rounding half to even means a content height of 20 with a font height of 15 gives 2.5 and
    // puts the top at 2.
    return int(Numbers::roundHalfEven((contentsRect().height() - fontMetrics().height()) / 2.0));
}

void ProgressPicture::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), m_back);
        painter.setPen(m_fore);
        const QPoint origin = contentsRect().topLeft();
        // drawText takes a baseline, which is the text's top plus the font's ascent.
        painter.drawText(origin.x() + 3, origin.y() + textTop() + fontMetrics().ascent(), m_text);
    }
    QFrame::paintEvent(event);
}
