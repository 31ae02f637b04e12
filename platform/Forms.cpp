/*
 * Turns twip places from the forms into pixel geometry through Units, and sets fonts and palette
 * colours on widgets. Each helper changes only the one widget it is given.
 */
#include "platform/Forms.h"

#include "platform/Units.h"

#include <QLabel>

namespace Forms {

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Units::rectToPixels(left, top, width, height));
}

void placeSized(QWidget *widget, int left, int top)
{
    // Only the position is in twips; the size comes from the widget's own contents, so text or a
    // font set earlier decides it.
    widget->adjustSize();
    widget->move(Units::toPixels(left), Units::toPixels(top));
}

void resizeTwips(QWidget *widget, int width, int height)
{
    widget->resize(Units::toPixels(width), Units::toPixels(height));
}

void setFont(QWidget *widget, const QString &family, double points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    widget->setFont(font);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    // Three roles are set so that the colour reaches labels (WindowText), buttons (ButtonText) and
    // editable text (Text) alike.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

void setBackground(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
    // Without auto-fill a child widget does not paint its Window role, so the palette change alone
    // would not show.
    widget->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setAttribute(Qt::WA_TranslucentBackground);
    result->setAutoFillBackground(false);
    return result;
}

} // namespace Forms
