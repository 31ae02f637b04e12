#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// Small helpers that give widgets the places, fonts and colours of the forms
// they re-create. Places are in twips.
namespace Forms {

void place(QWidget *widget, int left, int top, int width, int height);
// Moves the widget and sizes it to its contents.
void placeSized(QWidget *widget, int left, int top);
void resizeTwips(QWidget *widget, int width, int height);

void setFont(QWidget *widget, const QString &family, double points, bool bold = false);
void setTextColor(QWidget *widget, const QColor &color);
void setBackground(QWidget *widget, const QColor &color);

// A label with a transparent background, named for lookup by tests.
QLabel *label(QWidget *parent, const QString &name, const QString &text);

} // namespace Forms
